// The timer-and-post host without a window system: posted calls and due timers are delivered
// when the owner pumps, against a clock it is given (a ManualClock in tests).
#pragma once
#include "platform/MonotonicClock.h"
#include "platform/TimerHost.h"

#include <deque>
#include <vector>

namespace qor {

class QueuedTimerHost : public TimerHostIf {
public:
    explicit QueuedTimerHost(const ClockIf& clock) : clock_(clock) {}

    void SetTimer(TimerOwner owner, uint32_t id, uint32_t intervalMilliseconds, std::function<void()> onTick) override;
    bool KillTimer(TimerOwner owner, uint32_t id) override;
    bool IsTimerSet(TimerOwner owner, uint32_t id) const override;
    void Post(std::function<void()> call) override;

    // Delivers what is due, as a message loop would: first every posted call (calls posted while
    // delivering included), then each timer whose time has come, once, earliest first; a timer is
    // re-armed one interval after the tick, so a late pump never delivers a burst of ticks.
    // At most `limit` deliveries, so a call that keeps posting itself cannot hang the caller.
    // Returns the number of deliveries.
    size_t Pump(size_t limit = 100000);

    size_t PendingPosts() const { return posts_.size(); }

private:
    struct Timer {
        TimerOwner owner;
        uint32_t id;
        uint32_t interval;
        uint64_t due;
        uint64_t generation;
        std::function<void()> onTick;
    };
    Timer* Find(TimerOwner owner, uint32_t id);

    const ClockIf& clock_;
    std::deque<std::function<void()>> posts_;
    std::vector<Timer> timers_;
    uint64_t generation_ = 0;
};

} // namespace qor
