// Starts wx once for the smoke tests, when a display is there (xvfb-run gives one); tests skip
// without a display.
#pragma once
#include <gtest/gtest.h>

namespace qor::test {

bool WxAvailable();

#define QOR_REQUIRE_WX()                                                 \
  do {                                                                   \
    if (!::qor::test::WxAvailable()) GTEST_SKIP() << "no display for wx"; \
  } while (0)

} // namespace qor::test
