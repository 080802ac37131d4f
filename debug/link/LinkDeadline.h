// The end of one bounded wait of the link, measured on the link's clock (injected in tests). A
// clock that stands still must not hold the link for ever, so the steady clock ends the wait
// as well once it is well past the same time.
#pragma once
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace qor {

class LinkDeadline {
public:
    // How far the steady clock may run past the time-out before it ends the wait itself.
    static constexpr uint64_t StuckClockGraceMs = 5000;

    LinkDeadline(const ClockIf& clock, uint64_t timeoutMs)
        : clock_(clock), timeoutMs_(timeoutMs), start_(clock.NowMilliseconds()),
          steadyEnd_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs + StuckClockGraceMs)) {}

    bool Passed() const {
        return clock_.NowMilliseconds() - start_ >= timeoutMs_ || std::chrono::steady_clock::now() >= steadyEnd_;
    }
    // A real-time slice to sleep before looking again, at most `sliceMs`.
    std::chrono::steady_clock::time_point NextLook(uint64_t sliceMs) const {
        return std::min(steadyEnd_, std::chrono::steady_clock::now() + std::chrono::milliseconds(sliceMs));
    }

private:
    const ClockIf& clock_;
    uint64_t timeoutMs_;
    uint64_t start_;
    std::chrono::steady_clock::time_point steadyEnd_;
};

} // namespace qor
