// The main frame as the debugger views' tests need it: modes, target, folders and the rest as
// a test sets them, every call that would change a window recorded as one line
// ("ToggleSourceListing 12"), and a chooser that answers as told and counts how often it was
// shown.
#pragma once
#include "debugviews/IShell.h"
#include "debugviews/ShellViewIf.h"
#include "platform/LruList.h"

#include <map>
#include <string>
#include <vector>

namespace qor::test {

// Stands in for the main frame and its active view. Queries return whatever the public fields hold
// at that moment, and calls that would change a window append their name and arguments to `calls`.
// The view and the shell keep separate lists, so the order between a view call and a shell call
// can't be read from them. The chooser is counted, not recorded as a line.
class RecordingView : public ShellViewIf {
public:
    std::string path;
    bool listing = false;
    int32_t caretLine = 0;
    std::vector<std::string> calls;

    std::string DocumentPath() const override { return path; }
    bool IsListing() const override { return listing; }
    int32_t CaretLine() const override { return caretLine; }
    void ShowExecutionLine(int32_t line, int marker) override {
        calls.push_back("ShowExecutionLine " + std::to_string(line) + " " + std::to_string(marker));
    }
};

class RecordingShell : public IShell {
public:
    ShellModes modes;
    ShellTarget target;
    CallStackEntries callEntries;
    ExcludedCodeRange excludedCode;
    ShellFolders folders;
    int32_t ipMarkerLine = -1;
    ScopePosition expressionScope;
    // Borrowed, not owned: the test keeps the view alive as long as the shell may hand it out.
    // Null means no view is active.
    ShellViewIf* activeView = nullptr;
    // Neither flag is derived from `activeView` or its `listing`, so a test that wants a listing
    // in front sets them to agree.
    bool activeViewAppListing = false;
    bool activeViewSrcListing = false;

    // The chooser's answer: accept with `choice`, or cancel.
    bool chooserAccepts = true;
    // Handed out as it stands, without a comparison with the offered count, so an accepting test
    // picks an index that exists.
    size_t choice = 0;
    int chooserShown = 0;
    size_t lastOfferedCount = 0;

    std::vector<std::string> calls;

    // These two histories are the only ones there are; `History` answers null for any other name.
    RecordingShell() {
        histories_.emplace(std::string(QuickWatchHistory), LruList(QuickWatchHistory, 1));
        histories_.emplace(std::string(FindHistory), LruList(FindHistory, 0));
    }

    ShellModes Modes() const override { return modes; }
    ShellTarget Target() const override { return target; }
    CallStackEntries CallEntries() const override { return callEntries; }
    ExcludedCodeRange ExcludedCode() const override { return excludedCode; }
    ShellFolders Folders() const override { return folders; }
    int32_t IpMarkerLine() const override { return ipMarkerLine; }
    ScopePosition ExpressionScope() const override { return expressionScope; }

    // The pointer leads to the map's own element, so what a caller changes is still there on the
    // next call with the same name. It stays valid as long as the shell lives.
    LruList* History(std::string_view name) override {
        auto found = histories_.find(std::string(name));
        return found == histories_.end() ? nullptr : &found->second;
    }

    void SetStatusText(const std::string& text) override { calls.push_back("SetStatusText " + text); }
    void BeginStatusProgress(int total) override { calls.push_back("BeginStatusProgress " + std::to_string(total)); }
    void SetStatusProgress(int position) override { calls.push_back("SetStatusProgress " + std::to_string(position)); }

    ShellViewIf* ActiveView() override { return activeView; }
    bool IsActiveViewAppListing() const override { return activeViewAppListing; }
    bool IsActiveViewSrcListing() const override { return activeViewSrcListing; }
    void ToggleSourceListing(int32_t line) override { calls.push_back("ToggleSourceListing " + std::to_string(line)); }

    void ClearIpMarkers() override { calls.push_back("ClearIpMarkers"); }
    void MarkListingBreakpoint(int32_t address, int32_t lineIndex, const std::string& file, int32_t line,
                               int marker) override {
        calls.push_back("MarkListingBreakpoint " + std::to_string(address) + " " + std::to_string(lineIndex) + " " +
                        file + " " + std::to_string(line) + " " + std::to_string(marker));
    }
    void UnmarkListingBreakpoint(int32_t address, int32_t lineIndex, const std::string& file, int32_t line) override {
        calls.push_back("UnmarkListingBreakpoint " + std::to_string(address) + " " + std::to_string(lineIndex) + " " +
                        file + " " + std::to_string(line));
    }
    void RestoreBreakpointMarkers() override { calls.push_back("RestoreBreakpointMarkers"); }

    bool ChooseLocation(const SourceLocationList& locations, size_t& chosen) override {
        // Counted even when the answer is a cancel, so a test can tell a cancelled chooser from
        // one that was never shown.
        ++chooserShown;
        lastOfferedCount = locations.Count();
        // Written on a cancel too; only the returned flag tells whether the choice counts.
        chosen = choice;
        return chooserAccepts;
    }

private:
    std::map<std::string, LruList> histories_;
};

} // namespace qor::test
