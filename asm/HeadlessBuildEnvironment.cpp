// Recording build environment for headless drivers and tests.
#include "asm/HeadlessBuildEnvironment.h"

namespace qor {

void HeadlessBuildEnvironment::Record(EventKind kind, std::string text, int value) {
    events.push_back({kind, std::move(text), value});
    // The listener gets a reference into events, valid only until that vector next grows or is
    // cleared, so a listener that keeps an event must copy it.
    if (listener)
        listener(events.back());
}

void HeadlessBuildEnvironment::ShowStatus(const std::string& text) {
    Record(EventKind::Status, text, 0);
}
void HeadlessBuildEnvironment::BeginProgress(int total) {
    Record(EventKind::BeginProgress, {}, total);
}
void HeadlessBuildEnvironment::SetProgress(int position) {
    // With keepProgressEvents off, the position goes to the listener as a temporary that lives
    // only for the call; with no listener either, it is dropped.
    if (keepProgressEvents) {
        Record(EventKind::SetProgress, {}, position);
    } else if (listener) {
        listener(Event{EventKind::SetProgress, {}, position});
    }
}
void HeadlessBuildEnvironment::ShowMessage(const std::string& text) {
    Record(EventKind::Message, text, 0);
}

void HeadlessBuildEnvironment::ApplyTargetProfile(const std::string& profileText) {
    Record(EventKind::TargetProfile, profileText, 0);
}

bool HeadlessBuildEnvironment::SelectedTraceDriver(int& driverSize, int& fifoSize) const {
    // On false both output arguments keep their old values, so the caller must test the result
    // before reading them.
    if (!hasTraceDriver)
        return false;
    driverSize = traceDriverSize;
    fifoSize = traceFifoSize;
    return true;
}

std::vector<HeadlessBuildEnvironment::Event> HeadlessBuildEnvironment::EventsOf(EventKind kind) const {
    std::vector<Event> out;
    for (const Event& event : events)
        if (event.kind == kind)
            out.push_back(event);
    return out;
}

} // namespace qor
