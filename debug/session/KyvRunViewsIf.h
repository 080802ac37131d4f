// What the Kyv run control asks of the debugger's windows: the markers of the source and
// listing views, the status line, the ESC key, the trace capture, the bar's poll timer and the
// refresh after a stop. The debug bar implements it; tests record the calls.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct BreakpointLocation;
struct TargetBreakpoint;

class KyvRunViewsIf {
public:
    virtual ~KyvRunViewsIf() = default;

    virtual void ClearIpMarkers() = 0;
    virtual void ShowStatus(std::string_view text) = 0;
    // True once for an ESC the user pressed since the last look (the keyboard peek of a wait).
    virtual bool EscapePressed() = 0;
    // A byte the running program sent, with the run time it arrived at.
    virtual void PutTraceByte(uint8_t byte, double stamp) = 0;
    // The bar's 100 ms timer that polls the running core.
    virtual void StartPollTimer() = 0;
    // The other views after a step or a stop: Wyx core states, synthesis slot, watches, hover tip.
    virtual void RefreshViewsAfterStop() = 0;
    // Re-reads and redraws the bar.
    virtual void RefreshDisplay() = 0;
    // The active view shows the stand-alone program's listing rather than a source.
    virtual bool ActiveViewIsListing() const = 0;
    // Switches the active view between a source and the listing, at a global line index.
    virtual void ToggleSourceListing(int32_t lineIndex) = 0;
    // The execution marker on the Kyv position (file and line of a source, line index of the
    // listing); -1 lines take it off.
    virtual void MarkExecutionLine(const std::string& file, int32_t line, int32_t lineIndex, bool openFile) = 0;
    // Breakpoint markers of the source and listing views.
    virtual void MarkBreakpoint(const TargetBreakpoint& breakpoint) = 0;
    virtual void UnmarkBreakpoint(const TargetBreakpoint& breakpoint) = 0;
    virtual void RestoreBreakpointMarkers() = 0;
    // Wyx breakpoints live in the bar's Wyx breakpoint store.
    virtual void ToggleWyxBreakpoint(const BreakpointLocation& location) = 0;
};

} // namespace qor
