// Timers and posted messages of the user-interface thread, in place of window timers and
// PostMessage. A timer belongs to an owner (the object whose handler it drives) and has the
// owner's number for it; like a window timer it repeats until it is killed, and setting it again
// restarts it with the new interval. A posted call runs later on the same thread, after the
// current handler has returned. The GUI implements this with wx (platform/wx/WxTimerHost.h);
// headless runs and tests use QueuedTimerHost.
#pragma once
#include <cstdint>
#include <functional>

namespace qor {

using TimerOwner = const void*;

class TimerHostIf {
public:
    virtual ~TimerHostIf() = default;
    virtual void SetTimer(TimerOwner owner, uint32_t id, uint32_t intervalMilliseconds,
                          std::function<void()> onTick) = 0;
    // False when no such timer runs.
    virtual bool KillTimer(TimerOwner owner, uint32_t id) = 0;
    virtual bool IsTimerSet(TimerOwner owner, uint32_t id) const = 0;
    virtual void Post(std::function<void()> call) = 0;
};

} // namespace qor
