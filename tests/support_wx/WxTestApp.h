// Starts wx once per GUI test program, when a display is there (xvfb-run gives one); the tests
// skip without a display. A failed wx assertion fails the test instead of opening a dialog.
#pragma once
#include <gtest/gtest.h>

namespace qor::test {

bool WxAvailable();

#define QOR_REQUIRE_WX()                                                 \
  do {                                                                   \
    if (!::qor::test::WxAvailable()) GTEST_SKIP() << "no display for wx"; \
  } while (0)

} // namespace qor::test
