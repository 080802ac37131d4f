// What the start of a project debug session asks of the windows around the build pane beyond
// the debug bar's session parts (KyvSessionHostIf): the bar's link-up, its marks, the source
// views, the main frame's once-per-project warnings and the trace capture. The program wires
// the debug bar, the main frame and the trace; tests record the calls.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

class ProgramImage;

class DebugSessionHostIf {
public:
    virtual ~DebugSessionHostIf() = default;

    // The debug bar links the chip and prepares it (the cache set-up program included). False
    // when it could not; it has told why.
    virtual bool InitTarget() = 0;
    // The debug bar's marks: the application is in the target, the Kyv core stopped.
    virtual void SetApplicationLoaded(bool loaded) = 0;
    virtual void MarkKyvStopped() = 0;
    // Before a run to main: the stepped-into-listing flag and the call-stack selection cleared.
    virtual void ResetStepState() = 0;
    // The build pane's function selector.
    virtual void SelectFunction(const std::string& name) = 0;
    // Opens the file and marks the line (zero-based) as the execution line; false when the file
    // cannot be opened.
    virtual bool ShowExecutionLine(const std::string& file, int32_t line) = 0;
    // The bar re-reads the Kyv position; the hover tip goes away.
    virtual void RefreshKyvPosition() = 0;

    // The main frame's once-per-project warnings, by key.
    virtual bool WarningSeen(const std::string& key) = 0;
    virtual void MarkWarningSeen(const std::string& key) = 0;

    // The trace capture: its check of the image, which patches the trace call sites in it
    // (false with the reason), the note that the target holds the application, and its reset
    // before the application starts.
    virtual bool CheckTraceImage(ProgramImage& image, std::string& message) = 0;
    virtual void TraceTargetLoaded() = 0;
    virtual void ResetTrace() = 0;
};

} // namespace qor
