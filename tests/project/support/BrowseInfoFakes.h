// The debugger, watch lists, panes and documents that a browse-information file is applied to,
// as records of what they were asked, for the browse-information tests.
#pragma once
#include "platform/NoDocuments.h"
#include "project/BrowseInfoSession.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qor::test {

// Records the calls made while browse information is applied or collected, so that a test can
// compare the fields afterwards. The same fields are also the answers: what a test puts into the
// breakpoints, watch lists, build lines or windows comes back from the matching query. Nothing is
// checked or worked out from other fields, so a test sets up a consistent state itself.
struct RecordingBrowseDebugger : BrowseDebuggerIf {
    struct Source {
        size_t index;
        std::string file;
        int32_t line;
    };
    struct WyxProgram {
        std::string name;
        int32_t value;
        int32_t kind;
    };
    std::vector<BrowseBreakpoint> kyv;
    // Source positions are logged in call order and not merged into kyv; clearing the kyv
    // breakpoints leaves this log as it is.
    std::vector<Source> sources;
    std::vector<WyxProgram> wyxPrograms;
    int debugInfoClears = 0, wyxClears = 0, validations = 0, markerRestores = 0;

    void ClearDebugInfo() override { ++debugInfoClears; }
    void ClearKyvBreakpoints() override { kyv.clear(); }
    void AddListingBreakpoint(int32_t address, int32_t listingLine) override { kyv.push_back({address, listingLine}); }
    std::vector<BrowseBreakpoint> KyvBreakpoints() const override { return kyv; }
    void SetKyvBreakpointSource(size_t index, const std::string& file, int32_t line) override {
        sources.push_back({index, file, line});
    }
    void ClearWyxBreakpoints() override {
        // The clear is counted as well as done, so wyxPrograms holds just what was registered
        // since the last one.
        ++wyxClears;
        wyxPrograms.clear();
    }
    void RegisterWyxProgram(const std::string& name, int32_t value, int32_t kind) override {
        wyxPrograms.push_back({name, value, kind});
    }
    void ValidateWyxBreakpoints() override { ++validations; }
    void RestoreBreakpointMarkers() override { ++markerRestores; }
};

struct RecordingWatchLists : BrowseWatchListsIf {
    // The list number is used directly as the index, so it must be 0 or 1.
    std::vector<std::string> lists[2];
    void Clear() override { lists[0].clear(), lists[1].clear(); }
    void Add(int list, const std::string& expression) override { lists[list].push_back(expression); }
    std::vector<std::string> Expressions(int list) const override { return lists[list]; }
};

// The documents that open, and the windows they make, the last opened on top.
struct RecordingBrowsePanes : BrowsePanesIf, NoDocuments {
    std::vector<std::string> build;
    // Set by the test; it does not follow from the lines in build.
    int errors = 0;
    int tagClears = 0;
    std::vector<ProjectWindow> windows; // the bottom first
    std::vector<std::string> missing;   // files that no longer open
    std::vector<std::string> shownProfiles;
    int configShows = 0, traceHides = 0;

    void ClearBuildOutput() override { build.clear(); }
    void AppendBuildLine(const std::string& line) override { build.push_back(line); }
    std::vector<std::string> BuildLines() const override { return build; }
    int CountBuildErrors() const override { return errors; }
    void ClearTags() override { ++tagClears; }
    // Turns the stored order round so that the top window comes first: after opening a and then b,
    // the result is b, a.
    std::vector<ProjectWindow> OpenWindows() const override { return {windows.rbegin(), windows.rend()}; }
    void SetWindowPosition(const std::string& path, int32_t start, int32_t end, int32_t first) override {
        // The path must match exactly, and every window with that path is changed. A path without
        // a window changes nothing.
        for (ProjectWindow& window : windows)
            if (window.path == path)
                window = {path, true, start, end, first};
    }
    void ShowTargetProfile(const std::string& text) override { shownProfiles.push_back(text); }
    void ShowCurrentConfig() override { ++configShows; }
    void HideTraceTab() override { ++traceHides; }

    bool OpenDocument(const std::string& path) override {
        // A path listed in missing fails without leaving a window behind.
        if (std::find(missing.begin(), missing.end(), path) != missing.end())
            return false;
        // A new window goes on top with its position at zero until SetWindowPosition is called.
        // Opening the same path again adds a second window.
        windows.push_back({path, true, 0, 0, 0});
        return true;
    }
};

} // namespace qor::test
