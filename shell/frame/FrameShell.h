// The main frame as the debugger views reach it (IShell): the modes and target of the open
// project, the run-time entries of the last map, the folders, the text histories, the status
// line and its progress bar, the active source view with the source/listing switch, the
// breakpoint and execution markers of the open views, and the chooser among several code
// locations of a line. Headless: the frame hands in its parts and the wx chooser.
//
// What the frame does not hold yet answers its none value: the link settings (COM port 0,
// interface kind 1) and the excluded code range come with the debug session, the
// instruction-pointer line with the debug bar.
#pragma once
#include "debugviews/IShell.h"
#include "shell/documents/QorViewShellView.h"
#include "shell/documents/ToggleSourceListing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

class CBuild;
class ProjectModel;
struct TextHistories;

struct FrameShellParts {
    // The active view, the open documents, the project, the status line and the switch itself.
    const SourceListingParts& listing;
    const ProjectModel& model;
    // The map's run-time entries and whether the debug information holds Wyx programs.
    const CBuild& debug;
    TextHistories& histories;
    // Dialog 124.
    LocationChooserIf& chooser;
    std::function<void(int32_t total)> beginProgress;
    std::function<void(int32_t position)> setProgress;
    // The COM port of the settings (0-based) and the interface kind of the session's link (0
    // while no link is up).
    std::function<int()> comPort;
    std::function<int()> interfaceKind;
};

class FrameShell : public IShell {
public:
    explicit FrameShell(FrameShellParts parts) : parts_(std::move(parts)) {}

    ShellModes Modes() const override;
    ShellTarget Target() const override;
    CallStackEntries CallEntries() const override;
    ExcludedCodeRange ExcludedCode() const override { return {}; }
    // The XDATA page is the page of the configuration's XDATA address, four hex digits.
    ShellFolders Folders() const override;
    int32_t IpMarkerLine() const override { return -1; }
    // The active source view's document and caret line; no file without a view.
    ScopePosition ExpressionScope() const override;

    // "LRU-QUICKWATCH", "LRU-FIND" and "LRU-REPLACE".
    LruList* History(std::string_view name) override;

    void SetStatusText(const std::string& text) override;
    void BeginStatusProgress(int total) override;
    void SetStatusProgress(int position) override;

    ShellViewIf* ActiveView() override;
    bool IsActiveViewAppListing() const override;
    bool IsActiveViewSrcListing() const override;
    void ToggleSourceListing(int32_t line) override;

    void ClearIpMarkers() override;
    // The marker goes on the source line in the file's views and on the listing line in the
    // application's listing.
    void MarkListingBreakpoint(int32_t address, int32_t lineIndex, const std::string& file, int32_t line,
                               int marker) override;
    void UnmarkListingBreakpoint(int32_t address, int32_t lineIndex, const std::string& file, int32_t line) override;
    void RestoreBreakpointMarkers() override;

    bool ChooseLocation(const SourceLocationList& locations, size_t& chosen) override {
        return parts_.chooser.ChooseLocation(locations, chosen);
    }

private:
    // Every open source view.
    void ForEachView(const std::function<void(CQorView& view)>& visit) const;

    FrameShellParts parts_;
    std::unique_ptr<QorViewShellView> active_;
    CQorView* activeView_ = nullptr;
};

} // namespace qor
