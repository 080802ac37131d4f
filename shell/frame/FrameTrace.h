// The frame's trace capture: the IDE's one trace engine (debug/trace/QorTrace.h) and its part in
// a debug session. A session hands it the program and the target when it starts and takes them
// back when it ends; the session start has it check (C projects) or instrument (stand-alone
// assembler programs) the image, set up the FIFO once the target holds the application and
// reset it before the program starts; the debug bar's break poll hands it the bytes the running
// program sends and, after a stop, lets it read what is left in the FIFO. Queued lines are
// drained into the shown trace list every 100 ms while any wait.
//
// Headless: the build pane's list the lines of projects go to is a function the frame sets; the
// output pane's list of stand-alone programs is kept here as rows, its view told when they
// changed. Tests run both against the simulated target.
#pragma once
#include "debug/trace/QorTrace.h"
#include "debug/trace/TracePanesIf.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qor {

class DebugInfo;
class MapFileReader;
class ProgramImage;
class ProgramSymbolDirectory;
class PromptIf;
class TargetAccess;
class TimerHostIf;
struct FrameDebugSessionParts;
struct FrameSessionSetup;

struct FrameTraceParts {
    PromptIf& prompt;
    TimerHostIf& timers;
    // Where the statements come from: the build pane's debug information (projects) and the
    // program symbol directory of the assembler (stand-alone programs).
    const DebugInfo& debugInfo;
    const ProgramSymbolDirectory& symbols;
    // The build pane's map: what a traced pointer points into.
    const MapFileReader& map;
};

class FrameTrace : private TracePanesIf {
public:
    // Timer 1 of the main window.
    static constexpr uint32_t DrainTimer = 1;
    static constexpr uint32_t DrainInterval = 100;

    explicit FrameTrace(const FrameTraceParts& parts);
    ~FrameTrace() override;
    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;

    QorTrace& Engine() { return engine_; }
    // The trace driver was copied behind the stand-alone program last loaded.
    bool DriverLoaded() const { return driverLoaded_; }

    // Moves queued lines into the shown trace list; true when rows were added. Unset: the lines
    // wait.
    std::function<bool()> drainList;
    // Deletes the list's rows and the queued lines: every session starts with an empty list.
    std::function<void()> clearList;

    // The build pane's "Hex" box: values are drained in hexadecimal while it is on. Unset: decimal.
    std::function<bool()> hexadecimal;

    // The output pane's Trace list: the rows of stand-alone programs, which its view shows.
    TraceListModel& OutputRows() { return outputRows_; }
    // The output pane's rows were added or deleted.
    std::function<void()> outputRowsChanged;
    // The output pane's Trace tab comes (the driver was loaded behind a program with trace
    // statements, or its box was checked) and goes; unset, nobody sees it.
    std::function<void(bool shown)> showOutputTraceTab;
    // The output pane's "ON": the FIFO's enable bit for this pane; off, the FIFO is not read.
    void OnOutputEnable(bool on);
    // The output pane's "Pause": new lines of this pane are not queued while it holds.
    void OnOutputPause(bool hold);
    // The output pane's "Clear Buffer": its rows and the queued lines go.
    void OnOutputClear();

    // Fills the session's trace hooks and the debug bar's FIFO poll after a stop.
    void Connect(FrameDebugSessionParts& parts);

    // The session's program and target; SessionEnded forgets both.
    void SessionStarted(const FrameSessionSetup& setup, TargetAccess& target);
    void SessionEnded();
    // Projects: numbers the C program's statements and patches their call sites; stand-alone
    // programs: copies the driver behind the image and patches the call sites (its messages are
    // shown already, the message stays empty).
    bool CheckImage(ProgramImage& image, std::string& message);
    // Projects: the application is in the target, the FIFO is tested and set up.
    void TargetLoaded();
    // Before the program starts: the record buffer emptied, the FIFO reset.
    void Reset();
    // A byte the running program sent, with its run time in milliseconds.
    void PutByte(uint8_t byte, double stamp);
    // After a stop: what the FIFO still holds.
    void PollFifo();

private:
    // TracePanesIf
    void ShowWatchPaneTraceTab(bool shown) override;
    void SetTraceDriverLoaded(bool loaded, uint32_t driverAddress) override;
    void StartDrainTimer() override;

    void OnDrainTick();
    // The map symbol a traced pointer of the kind (a location kind) points into, as the watch
    // list names it.
    bool FindPointedSymbol(int kind, uint32_t address, std::string& text) const;
    // Moves queued lines into the list of the session's kind; true when rows were added.
    bool Drain();

    FrameTraceParts parts_;
    QorTrace engine_;
    TraceListModel outputRows_;
    TargetAccess* target_ = nullptr;
    bool projectMode_ = false;
    bool driverLoaded_ = false;
};

} // namespace qor
