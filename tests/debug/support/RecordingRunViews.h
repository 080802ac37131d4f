// The windows as the Kyv run control sees them, recording each call as one line ("ToggleSourceListing 12")
// and answering the ESC look from a script.
#pragma once
#include "buildsys/SourceLocationList.h"
#include "debug/session/KyvRunViewsIf.h"
#include "debug/target/TargetBreakpointList.h"

#include <functional>
#include <string>
#include <vector>

namespace qor::test {

// Records what the run control asks of the windows: most calls become a line in `calls`, while
// trace bytes go to `trace` so that they do not crowd it. ClearIpMarkers and the two queries leave
// no record. The queries answer from `escape` and `listing`, which the test sets.
class RecordingRunViews : public KyvRunViewsIf {
public:
    // Asked at each look for ESC; none: never pressed.
    std::function<bool()> escape;
    bool listing = false;
    std::vector<std::string> calls;
    std::vector<uint8_t> trace;

    void ClearIpMarkers() override {}
    void ShowStatus(std::string_view text) override { calls.push_back("ShowStatus " + std::string(text)); }
    // Calling an empty std::function throws, so it is tested first. The script runs once per look,
    // so one that counts its calls can press ESC at, say, the third look.
    bool EscapePressed() override { return escape && escape(); }
    // Keeps the order of the bytes; the second argument is dropped.
    void PutTraceByte(uint8_t byte, double) override { trace.push_back(byte); }
    void StartPollTimer() override { calls.push_back("StartPollTimer"); }
    void RefreshViewsAfterStop() override { calls.push_back("RefreshViewsAfterStop"); }
    void RefreshDisplay() override { calls.push_back("RefreshDisplay"); }
    bool ActiveViewIsListing() const override { return listing; }
    // Records the request without flipping `listing`; a test that needs the view to change sets
    // that itself.
    void ToggleSourceListing(int32_t lineIndex) override {
        calls.push_back("ToggleSourceListing " + std::to_string(lineIndex));
    }
    // Line comes before line index, as in "MarkExecutionLine main.c 12 30"; the last flag is not
    // recorded.
    void MarkExecutionLine(const std::string& file, int32_t line, int32_t lineIndex, bool) override {
        calls.push_back("MarkExecutionLine " + file + " " + std::to_string(line) + " " + std::to_string(lineIndex));
    }
    // Addresses are written in decimal: a breakpoint at 0x100 gives "MarkBreakpoint 256".
    void MarkBreakpoint(const TargetBreakpoint& b) override {
        calls.push_back("MarkBreakpoint " + std::to_string(b.address));
    }
    void UnmarkBreakpoint(const TargetBreakpoint& b) override {
        calls.push_back("UnmarkBreakpoint " + std::to_string(b.address));
    }
    void RestoreBreakpointMarkers() override { calls.push_back("RestoreBreakpointMarkers"); }
    void ToggleWyxBreakpoint(const BreakpointLocation& location) override {
        calls.push_back("ToggleWyxBreakpoint " + std::to_string(location.address));
    }
};

} // namespace qor::test
