// Starts wx once per test program; false without a display, so that the tests can skip.
#pragma once

namespace qor {

bool StartWxForTests();

} // namespace qor
