// The frame's side of a stand-alone program's browse information; see AssemblerBrowseServices.h.
#include "shell/frame/AssemblerBrowseServices.h"

#include "debug/target/TargetBreakpointList.h"
#include "debugviews/ProjectPaneModel.h"
#include "debugviews/WatchTreeModel.h"

#include <iterator>

namespace qor {

// The callbacks in parts_ are optional, and calling an empty std::function throws, so each is
// tested first and a missing one makes the call do nothing.
void AssemblerBrowseServices::ClearDebugInfo() {
    if (parts_.clearDebugInfo)
        parts_.clearDebugInfo();
}

void AssemblerBrowseServices::ClearKyvBreakpoints() {
    parts_.breakpoints.Clear();
}

void AssemblerBrowseServices::AddListingBreakpoint(int32_t address, int32_t listingLine) {
    parts_.breakpoints.AddListing(address, listingLine);
}

// Only address and listing line are copied. An entry's position in the result is the index
// SetKyvBreakpointSource expects, which holds only while the breakpoint list is not changed in
// between.
std::vector<BrowseBreakpoint> AssemblerBrowseServices::KyvBreakpoints() const {
    std::vector<BrowseBreakpoint> breakpoints;
    for (const TargetBreakpoint& breakpoint : parts_.breakpoints.Items())
        breakpoints.push_back({breakpoint.address, breakpoint.listingLine});
    return breakpoints;
}

void AssemblerBrowseServices::SetKyvBreakpointSource(size_t index, const std::string& file, int32_t line) {
    TargetBreakpointList::List& items = parts_.breakpoints.Items();
    // An index past the end is ignored; with three breakpoints, 3 is already out of range.
    if (index >= items.size())
        return;
    // Walks from the front, so index 2 reaches the third entry. The reference makes the two
    // assignments below change the stored breakpoint, not a copy.
    TargetBreakpoint& breakpoint = *std::next(items.begin(), static_cast<std::ptrdiff_t>(index));
    breakpoint.sourceFile = file;
    breakpoint.sourceLine = line;
}

void AssemblerBrowseServices::RestoreBreakpointMarkers() {
    if (parts_.restoreBreakpointMarkers)
        parts_.restoreBreakpointMarkers();
}

// Empties both watch lists, passing over one that was left out as null.
void AssemblerBrowseServices::Clear() {
    for (WatchTreeModel* list : {parts_.firstWatch, parts_.secondWatch})
        if (list)
            list->DeleteAllEntries();
}

// List picks the second watch for 1 and the first for any other number. When the picked list is
// null, the expression is dropped without a report.
void AssemblerBrowseServices::Add(int list, const std::string& expression) {
    if (WatchTreeModel* watch = List(list))
        watch->AddExpression(expression);
}

// A list that was left out gives an empty vector, which a caller cannot tell from a list without
// expressions.
std::vector<std::string> AssemblerBrowseServices::Expressions(int list) const {
    const WatchTreeModel* watch = List(list);
    return watch ? watch->Expressions() : std::vector<std::string>{};
}

void AssemblerBrowseServices::ClearBuildOutput() {
    parts_.pane.SetBuildLines({});
}

// The pane takes its build lines only as a whole here, so they are copied out, extended and set
// again: three lines are replaced by four. The cost of one append therefore grows with the lines
// already there.
void AssemblerBrowseServices::AppendBuildLine(const std::string& line) {
    std::vector<std::string> lines = parts_.pane.BuildLines();
    lines.push_back(line);
    parts_.pane.SetBuildLines(std::move(lines));
}

std::vector<std::string> AssemblerBrowseServices::BuildLines() const {
    return parts_.pane.BuildLines();
}

int AssemblerBrowseServices::CountBuildErrors() const {
    return parts_.pane.CountBuildErrors();
}

void AssemblerBrowseServices::ClearTags() {
    if (parts_.clearTags)
        parts_.clearTags();
}

// Without a callback the frame counts as having no open windows.
std::vector<ProjectWindow> AssemblerBrowseServices::OpenWindows() const {
    return parts_.openWindows ? parts_.openWindows() : std::vector<ProjectWindow>{};
}

void AssemblerBrowseServices::SetWindowPosition(const std::string& path, int32_t selectionStart, int32_t selectionEnd,
                                                int32_t firstVisibleLine) {
    if (parts_.setWindowPosition)
        parts_.setWindowPosition(path, selectionStart, selectionEnd, firstVisibleLine);
}

// The frame receives the profile before the pane is asked to show it. The pane is given no text
// here, so the order matters if it reads the frame's profile. It is asked even when no callback is
// set.
void AssemblerBrowseServices::ShowTargetProfile(const std::string& profileText) {
    if (parts_.targetProfileRead)
        parts_.targetProfileRead(profileText);
    parts_.pane.ShowTargetProfile();
}

void AssemblerBrowseServices::HideTraceTab() {
    parts_.pane.SetTraceActive(false);
}

} // namespace qor
