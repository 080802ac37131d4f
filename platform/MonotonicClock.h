// Millisecond time that only moves forward, for time-outs, timers and the "[s.hh]" stamps of
// logs. MonotonicClock reads the system's steady clock; ManualClock is moved by its owner, so
// that tests of time-outs and timers run without waiting.
#pragma once
#include <cstdint>

namespace qor {

class ClockIf {
public:
    virtual ~ClockIf() = default;
    // Milliseconds since an arbitrary start that never changes during the run.
    virtual uint64_t NowMilliseconds() const = 0;
    // The same time with the fraction of a millisecond where the clock has one (time stamps of
    // received bytes).
    virtual double NowMillisecondsPrecise() const { return static_cast<double>(NowMilliseconds()); }
};

class MonotonicClock : public ClockIf {
public:
    uint64_t NowMilliseconds() const override;
    double NowMillisecondsPrecise() const override;
};

class ManualClock : public ClockIf {
public:
    explicit ManualClock(uint64_t start = 0) : now_(start) {}
    uint64_t NowMilliseconds() const override { return now_; }
    void Advance(uint64_t milliseconds) { now_ += milliseconds; }

private:
    uint64_t now_;
};

} // namespace qor
