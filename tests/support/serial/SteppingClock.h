// A clock for time-out tests that moves by a fixed step each time it is read, from any thread:
// a wait of a second ends after a known number of reads, without a second of real time.
#pragma once
#include "platform/MonotonicClock.h"

#include <atomic>

namespace qor::test {

class SteppingClock : public ClockIf {
public:
    explicit SteppingClock(uint64_t step) : step_(step) {}
    uint64_t NowMilliseconds() const override { return now_.fetch_add(step_) + step_; }
    // Where the clock stands, without moving it.
    uint64_t Peek() const { return now_.load(); }
    void SetStep(uint64_t step) { step_ = step; }

private:
    mutable std::atomic<uint64_t> now_{0};
    std::atomic<uint64_t> step_;
};

} // namespace qor::test
