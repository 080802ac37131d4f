/*
 * Keeps posted calls in a queue and timers in a list, and runs both only inside Pump, on the
 * caller's thread. SetTimer stamps each setting with a new generation number, by which Pump tells
 * a timer that is still the same from one set anew by an earlier handler. There is no locking, so
 * all calls have to come from one thread.
 */
#include "platform/QueuedTimerHost.h"

#include <algorithm>

namespace qor {

// The pointer holds until timers_ next gains or loses an entry.
QueuedTimerHost::Timer* QueuedTimerHost::Find(TimerOwner owner, uint32_t id) {
    for (Timer& t : timers_)
        if (t.owner == owner && t.id == id)
            return &t;
    return nullptr;
}

void QueuedTimerHost::SetTimer(TimerOwner owner, uint32_t id, uint32_t intervalMilliseconds,
                               std::function<void()> onTick) {
    uint64_t due = clock_.NowMilliseconds() + intervalMilliseconds;
    if (Timer* t = Find(owner, id)) {
        t->interval = intervalMilliseconds;
        t->due = due;
        t->generation = ++generation_;
        t->onTick = std::move(onTick);
        return;
    }
    timers_.push_back(Timer{owner, id, intervalMilliseconds, due, ++generation_, std::move(onTick)});
}

bool QueuedTimerHost::KillTimer(TimerOwner owner, uint32_t id) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->owner == owner && it->id == id) {
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

bool QueuedTimerHost::IsTimerSet(TimerOwner owner, uint32_t id) const {
    for (const Timer& t : timers_)
        if (t.owner == owner && t.id == id)
            return true;
    return false;
}

void QueuedTimerHost::Post(std::function<void()> call) {
    posts_.push_back(std::move(call));
}

size_t QueuedTimerHost::Pump(size_t limit) {
    size_t delivered = 0;
    while (delivered < limit && !posts_.empty()) {
        // Taken off the queue before it runs, so a nested Pump cannot deliver it again.
        std::function<void()> call = std::move(posts_.front());
        posts_.pop_front();
        ++delivered;
        call();
    }
    // Timers due now, earliest first; each fires at most once per pump. The handlers may set or
    // kill timers, so each is looked up again by owner, id and generation before it fires.
    uint64_t now = clock_.NowMilliseconds();
    struct DueTimer {
        TimerOwner owner;
        uint32_t id;
        uint64_t due;
        uint64_t generation;
    };
    std::vector<DueTimer> due;
    for (const Timer& t : timers_)
        if (t.due <= now)
            due.push_back(DueTimer{t.owner, t.id, t.due, t.generation});
    std::stable_sort(due.begin(), due.end(), [](const DueTimer& a, const DueTimer& b) { return a.due < b.due; });
    for (const DueTimer& d : due) {
        if (delivered >= limit)
            break;
        Timer* t = Find(d.owner, d.id);
        if (!t || t->generation != d.generation)
            continue;
        // With an interval of 100, a timer due at 1000 and pumped at 1350 ticks once and is next
        // due at 1450. Set before the tick, so that a SetTimer in the handler has the last word.
        t->due = now + t->interval;
        // A copy, since the handler may kill or replace its own timer and so destroy the stored
        // function while it runs.
        std::function<void()> tick = t->onTick;
        ++delivered;
        tick();
    }
    return delivered;
}

} // namespace qor
