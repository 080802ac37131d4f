/*
 * Reads the steady clock in two forms: whole milliseconds, with the fraction cut off (1234.9 gives
 * 1234), and a double that keeps it.
 */
#include "platform/MonotonicClock.h"

#include <chrono>

namespace qor {

uint64_t MonotonicClock::NowMilliseconds() const {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

double MonotonicClock::NowMillisecondsPrecise() const {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

} // namespace qor
