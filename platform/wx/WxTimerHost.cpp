#include "platform/wx/WxTimerHost.h"

#include <wx/app.h>

namespace qor {

class WxTimerHost::Timer : public wxTimer {
public:
    explicit Timer(std::function<void()> onTick) : onTick_(std::move(onTick)) {}
    void SetHandler(std::function<void()> onTick) { onTick_ = std::move(onTick); }
    // The handler may kill or re-set this very timer, so it runs from a copy.
    void Notify() override {
        std::function<void()> tick = onTick_;
        tick();
    }

private:
    std::function<void()> onTick_;
};

WxTimerHost::WxTimerHost() : alive_(std::make_shared<bool>(true)) {}

WxTimerHost::~WxTimerHost() {
    *alive_ = false;
    for (auto& [key, timer] : timers_)
        timer->Stop();
    timers_.clear();
    graveyard_.clear();
}

void WxTimerHost::SetTimer(TimerOwner owner, uint32_t id, uint32_t intervalMilliseconds, std::function<void()> onTick) {
    auto& slot = timers_[Key{owner, id}];
    if (!slot)
        slot = std::make_unique<Timer>(std::move(onTick));
    else
        slot->SetHandler(std::move(onTick));
    int interval = intervalMilliseconds > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(intervalMilliseconds);
    slot->Start(interval > 0 ? interval : 1, wxTIMER_CONTINUOUS);
}

bool WxTimerHost::KillTimer(TimerOwner owner, uint32_t id) {
    auto it = timers_.find(Key{owner, id});
    if (it == timers_.end())
        return false;
    it->second->Stop();
    // A timer may kill itself from its own Notify, so the object is released later, from the
    // message loop or with the host.
    graveyard_.push_back(std::move(it->second));
    timers_.erase(it);
    Post([this] { graveyard_.clear(); });
    return true;
}

bool WxTimerHost::IsTimerSet(TimerOwner owner, uint32_t id) const {
    return timers_.count(Key{owner, id}) != 0;
}

void WxTimerHost::Post(std::function<void()> call) {
    std::weak_ptr<bool> alive = alive_;
    wxTheApp->CallAfter([alive, call = std::move(call)] {
        if (auto a = alive.lock(); a && *a)
            call();
    });
}

} // namespace qor
