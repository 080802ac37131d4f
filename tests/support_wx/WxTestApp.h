// Starts wx once per GUI test program, when a display is there (xvfb-run gives one); the tests
// skip without a display. A failed wx assertion fails the test instead of opening a dialog.
#pragma once
#include <gtest/gtest.h>

namespace qor::test {

bool WxAvailable();

// Lets the events posted so far run for at least `milliseconds`; does nothing without wx (a
// fixture's TearDown runs after a skip too).
void SettleWx(int milliseconds = 50);

#define QOR_REQUIRE_WX()                                                                                               \
    do {                                                                                                               \
        if (!::qor::test::WxAvailable())                                                                               \
            GTEST_SKIP() << "no display for wx";                                                                       \
    } while (0)

} // namespace qor::test
