// The debug bar and the watch pane as the engine's tests need them: states a test sets, and
// every call that would change a window recorded as one line ("FillProjectSymbols").
#pragma once
#include "debug/views/DebugBarIf.h"
#include "debug/views/WatchPaneIf.h"

#include <map>
#include <string>
#include <vector>

namespace qor::test {

// Stands in for two views: the const queries answer from public fields that a test fills in, and
// the other calls append a line of text to `calls`, so a test can check both what was asked and in
// which order. Each class has its own `calls`, so the order between the bar and the pane is not
// recorded, and queries leave no trace.
class FakeDebugBar : public DebugBarIf {
public:
    struct Core {
        int state = 0;
        std::string program;
    };

    int runState = 0;
    int selectedCore = -1;
    std::map<int, Core> cores;
    std::string selectedProgram;
    bool escapePressed = false;
    std::vector<std::string> calls;

    int RunState() const override { return runState; }
    int SelectedWyxCore() const override { return selectedCore; }
    // A slot missing from `cores` reads as state 0, the same as a default Core, so a test lists
    // just the cores that matter to it.
    int WyxCoreState(int slot) const override {
        auto found = cores.find(slot);
        return found == cores.end() ? 0 : found->second.state;
    }
    std::string WyxCoreProgram(int slot) const override {
        auto found = cores.find(slot);
        return found == cores.end() ? std::string() : found->second.program;
    }
    std::string SelectedWyxProgram() const override { return selectedProgram; }
    // One press is answered once: reading the flag clears it, so the next call returns false until
    // the test sets `escapePressed` again.
    bool CheckUserAbort(bool quiet) override {
        calls.push_back(quiet ? "CheckUserAbort quiet" : "CheckUserAbort");
        bool pressed = escapePressed;
        escapePressed = false;
        return pressed;
    }
    // Fills in file and line but returns false for every request; the other fields of `location`
    // stay as the caller left them.
    bool ResolveSourceLocation(const std::string& file, int32_t line, BreakpointLocation& location) override {
        calls.push_back("ResolveSourceLocation " + file + " " + std::to_string(line));
        location.fileName = file;
        location.line = line;
        return false;
    }
};

class FakeWatchPane : public WatchPaneIf {
public:
    bool imageOutOfDate = false;
    int buildErrors = 0;
    std::vector<std::string> calls;

    bool IsImageOutOfDate() const override { return imageOutOfDate; }
    int CountBuildErrors() const override { return buildErrors; }
    void RefreshWatch() override { calls.push_back("RefreshWatch"); }
    void ShowBuildTab() override { calls.push_back("ShowBuildTab"); }
    void ShowTraceTab() override { calls.push_back("ShowTraceTab"); }
    void SetSourcesReadOnly(bool readOnly) override { calls.push_back(readOnly ? "ReadOnly 1" : "ReadOnly 0"); }
    void FillProjectSymbols() override { calls.push_back("FillProjectSymbols"); }
};

} // namespace qor::test
