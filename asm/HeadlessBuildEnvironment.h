// A build environment without a window: status texts, progress and message boxes are recorded
// (and handed to an optional listener, which a console driver uses to print them); folders,
// include paths, the target profile and the trace driver come from the caller's options.
#pragma once
#include "asm/base/BuildEnvironment.h"
#include "common/TargetProfile.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class HeadlessBuildEnvironment : public BuildEnvironment {
public:
    enum class EventKind { Status, BeginProgress, SetProgress, Message, TargetProfile };
    struct Event {
        EventKind kind;
        std::string text;
        int value = 0;
    };

    TargetProfile target;
    // The selected trace driver, when there is one: its size and its FIFO size in words.
    bool hasTraceDriver = false;
    int traceDriverSize = 0;
    int traceFifoSize = 0;
    bool projectLoaded = false;

    std::vector<Event> events;
    std::function<void(const Event&)> listener;
    // Off: progress positions go to the listener only and are not kept in events. An assembly
    // moves the bar twice per source line, which a large source makes millions of events.
    bool keepProgressEvents = true;

    void ShowStatus(const std::string& text) override;
    void BeginProgress(int total) override;
    void SetProgress(int position) override;
    void ShowMessage(const std::string& text) override;
    void ApplyTargetProfile(const std::string& profileText) override;
    bool IsProjectLoaded() const override { return projectLoaded; }

    // The recorded events of one kind, in order.
    std::vector<Event> EventsOf(EventKind kind) const;

protected:
    bool SelectedTraceDriver(int& driverSize, int& fifoSize) const override;

private:
    void Record(EventKind kind, std::string text, int value);
};

} // namespace qor
