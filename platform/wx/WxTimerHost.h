// Timers and posted calls of the GUI: one wxTimer per (owner, id), posted calls through the
// application's CallAfter, all on the user-interface thread.
#pragma once
#include "platform/TimerHost.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <wx/timer.h>

namespace qor {

class WxTimerHost : public TimerHostIf {
public:
    WxTimerHost();
    ~WxTimerHost() override;

    void SetTimer(TimerOwner owner, uint32_t id, uint32_t intervalMilliseconds, std::function<void()> onTick) override;
    bool KillTimer(TimerOwner owner, uint32_t id) override;
    bool IsTimerSet(TimerOwner owner, uint32_t id) const override;
    void Post(std::function<void()> call) override;

private:
    class Timer;
    using Key = std::pair<TimerOwner, uint32_t>;
    std::map<Key, std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Timer>> graveyard_;
    // Posted calls still pending when the host goes away are dropped, not run on a dead host.
    std::shared_ptr<bool> alive_;
};

} // namespace qor
