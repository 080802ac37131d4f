// Scripted stand-in for the debug engine in the shell's tests.
#pragma once
#include "shell/services/DebuggerServiceIf.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qor {

// Holds the state a debug engine would report, namely target, trace statements, breakpoint marks,
// cores and execution position, in public fields that a test fills. Queries return that state
// without logging, while commands are logged in `calls`. A few commands also change it: moving or
// removing a breakpoint edits `kyvBreakpoints`, and SetTraceStatementEnabled updates `trace`
// without a log entry.
class FakeDebuggerService : public DebuggerServiceIf {
public:
    struct TraceStatement {
        int group = 0;
        bool enabled = false;
    };
    std::vector<std::string> calls;
    TargetState target;
    // The COM port dialog's answer: OK with these values, or cancel when `comDialogOk` is false.
    bool comDialogOk = true;
    int comChosen = 0;
    bool legacyChosen = false;
    std::vector<TraceStatement> trace;
    // What the source views mark.
    std::vector<KyvBreakpointMark> kyvBreakpoints;
    std::vector<WyxBreakpointMark> wyxBreakpoints;
    WyxCoreSlots cores;
    int selectedCore = -1;
    KyvExecutionPosition execution;
    // Files the debug information knows, each with the Wyx programs of its modules.
    std::vector<std::pair<std::string, std::vector<std::string>>> debugFiles;

    TargetState Target() const override { return target; }
    bool SelectComPort(int& com, bool& legacyLinkSpeed) override {
        // Logged before the arguments are overwritten, so the entry shows what the dialog was
        // opened with: port 3 with the legacy speed gives "SelectComPort 3 legacy". On cancel both
        // arguments keep these values.
        calls.push_back("SelectComPort " + std::to_string(com) + (legacyLinkSpeed ? " legacy" : ""));
        if (!comDialogOk)
            return false;
        com = comChosen;
        legacyLinkSpeed = legacyChosen;
        return true;
    }
    void RunTrapConfiguration() override { calls.push_back("RunTrapConfiguration"); }
    void RunVerifyFirmware() override { calls.push_back("RunVerifyFirmware"); }
    void LoadDebugFile() override { calls.push_back("LoadDebugFile"); }
    void DiscardDebugInfo() override { calls.push_back("DiscardDebugInfo"); }
    void RestoreBreakpointMarkers() override { calls.push_back("RestoreBreakpointMarkers"); }

    int TraceStatementCount() const override { return static_cast<int>(trace.size()); }
    int TraceStatementGroup(int index) const override {
        // An index out of range reads as group 0, which is also the default group, so the result
        // alone does not reveal a bad index.
        return Valid(index) ? trace[static_cast<size_t>(index)].group : 0;
    }
    bool TraceStatementEnabled(int index) const override {
        return Valid(index) && trace[static_cast<size_t>(index)].enabled;
    }
    void SetTraceStatementEnabled(int index, bool enabled) override {
        // An index out of range is ignored, matching the getters, which answer with defaults
        // instead of reading past the end.
        if (Valid(index))
            trace[static_cast<size_t>(index)].enabled = enabled;
    }
    void GoToTraceStatementSource(int index) override {
        calls.push_back("GoToTraceStatementSource " + std::to_string(index));
    }

    std::vector<KyvBreakpointMark> KyvBreakpoints() const override { return kyvBreakpoints; }
    std::vector<WyxBreakpointMark> WyxBreakpoints() const override { return wyxBreakpoints; }
    WyxCoreSlots WyxCores() const override { return cores; }
    int SelectedWyxCore() const override { return selectedCore; }
    KyvExecutionPosition KyvExecution() override { return execution; }
    bool DebugInfoKnowsFile(const std::string& path) const override { return FindFile(path) != nullptr; }
    std::vector<std::string> WyxProgramsOfFile(const std::string& path) const override {
        const auto* file = FindFile(path);
        // A file that is unknown and one that is known but has no programs both give an empty
        // list; DebugInfoKnowsFile tells them apart.
        return file ? *file : std::vector<std::string>{};
    }
    void ToggleBreakpointAt(const std::string& path, int line, bool listing) override {
        // Only logs the request. The marks stay unchanged, so a test that expects a new one adds
        // it to `kyvBreakpoints` or `wyxBreakpoints` itself.
        calls.push_back("ToggleBreakpointAt " + path + ":" + std::to_string(line) + (listing ? " listing" : ""));
    }
    void MoveKyvBreakpoint(int key, int line, bool listing) override {
        // The entry leaves out the listing flag; whether the source or the listing line moved
        // shows only in the mark itself.
        calls.push_back("MoveKyvBreakpoint " + std::to_string(key) + " " + std::to_string(line));
        for (KyvBreakpointMark& b : kyvBreakpoints)
            if (b.key == key)
                (listing ? b.listingLine : b.sourceLine) = line;
    }
    void RemoveKyvBreakpoint(int key) override {
        calls.push_back("RemoveKyvBreakpoint " + std::to_string(key));
        // An unknown key is still logged but removes nothing; if several marks share the key, all
        // of them go.
        std::erase_if(kyvBreakpoints, [key](const KyvBreakpointMark& b) { return b.key == key; });
    }

private:
    // Returns a pointer into `debugFiles`, valid only until that vector is changed, or null when
    // no entry has exactly this path. With duplicate entries the first one wins.
    const std::vector<std::string>* FindFile(const std::string& path) const {
        for (const auto& [file, programs] : debugFiles)
            if (file == path)
                return &programs;
        return nullptr;
    }
    // The sign is tested before the cast to an unsigned type. With three statements, 0 to 2 are
    // valid; with none, no index is.
    bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < trace.size(); }
};

} // namespace qor
