// What the trace engine asks of the windows around it: the output pane's Trace tab, the main
// frame's flag that the trace driver is loaded, and the main frame's timer that drains the
// queued lines into the trace lists. The debugger views implement it; tests record the calls.
#pragma once
#include <cstdint>

namespace qor {

class TracePanesIf {
public:
    virtual ~TracePanesIf() = default;
    virtual void ShowWatchPaneTraceTab(bool shown) = 0;
    virtual void SetTraceDriverLoaded(bool loaded, uint32_t driverAddress) = 0;
    // Timer 1 of the main window, every 100 ms while lines are queued.
    virtual void StartDrainTimer() = 0;
};

} // namespace qor
