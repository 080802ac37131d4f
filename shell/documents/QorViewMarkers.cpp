// The debugger's state as markers of a source view: where the Kyv core and the halted Wyx cores
// stand, and the Wyx breakpoints, those of the selected core's program apart from the others.
#include "common/TextHelpers.h"
#include "shell/documents/QorDoc.h"
#include "shell/documents/QorView.h"

namespace qor {

namespace {

// A marker that no caller finds again by key.
constexpr int NoKey = -1;

// Must hold before a core number is used as an index into the slots.
bool ValidCore(int core) {
    return core >= 0 && core < WyxCoreSlotCount;
}

int CoreMarker(int core, int selected) {
    return core == selected ? EditorMarker::WyxHaltedSelected : EditorMarker::WyxHaltedOther;
}

} // namespace

// Rebuilds the markers from nothing: all four kinds are deleted first, so without a debugger or a
// running session the view is simply left without them.
void CQorView::RefreshDebugMarkers() {
    IEditorControl& e = Editor();
    for (int marker : {EditorMarker::WyxHaltedSelected, EditorMarker::WyxHaltedOther, EditorMarker::ExecutionLine,
                       EditorMarker::ListingExecutionLine})
        e.MarkerDeleteAll(marker);
    DebuggerServiceIf* debugger = context_.debugger;
    if (!debugger || !SessionRunning())
        return;
    const WyxCoreSlots cores = debugger->WyxCores();
    const int selected = debugger->SelectedWyxCore();
    const KyvExecutionPosition kyv = debugger->KyvExecution();
    // A listing has its own line numbers, so no file is compared here; a negative line means there
    // is no position to mark.
    if (IsListing()) {
        if (kyv.listingLine >= 0)
            e.AddMarker(kyv.listingLine, NoKey, EditorMarker::ListingExecutionLine);
        for (int i = 0; i < WyxCoreSlotCount; ++i) {
            const WyxCoreSlot& core = cores[static_cast<size_t>(i)];
            if (core.state == WyxCoreHalted && core.listingLine >= 0)
                e.AddMarker(core.listingLine, NoKey, CoreMarker(i, selected));
        }
        return;
    }
    const std::string& path = Document().Path();
    if (kyv.file == path && kyv.line >= 0)
        e.AddMarker(kyv.line, NoKey, EditorMarker::ExecutionLine);
    for (const std::string& program : debugger->WyxProgramsOfFile(path)) {
        for (int i = 0; i < WyxCoreSlotCount; ++i) {
            const WyxCoreSlot& core = cores[static_cast<size_t>(i)];
            if (core.program == program && core.state == WyxCoreHalted && core.sourceLine >= 0 &&
                StrEqualNoCase(core.sourceFile, path))
                e.AddMarker(core.sourceLine, NoKey, CoreMarker(i, selected));
        }
    }
}

// Unlike the position markers, these carry the breakpoint's key, by which a marker can be found
// again.
void CQorView::RefreshWyxBreakpointMarkers() {
    IEditorControl& e = Editor();
    e.MarkerDeleteAll(EditorMarker::WyxBreakpointSelected);
    e.MarkerDeleteAll(EditorMarker::WyxBreakpointOther);
    DebuggerServiceIf* debugger = context_.debugger;
    if (!debugger)
        return;
    // Remains when the selected number is out of range or the core's state is outside 1 to 4;
    // breakpoints of programs with any other name then get the marker for the others.
    std::string selectedProgram = "???";
    const int selected = debugger->SelectedWyxCore();
    if (ValidCore(selected)) {
        const WyxCoreSlot core = debugger->WyxCores()[static_cast<size_t>(selected)];
        if (core.state >= 1 && core.state <= 4)
            selectedProgram = core.program;
    }
    auto markerOf = [&selectedProgram](const WyxBreakpointMark& b) {
        return StrEqualNoCase(b.program, selectedProgram) ? EditorMarker::WyxBreakpointSelected
                                                          : EditorMarker::WyxBreakpointOther;
    };
    const std::vector<WyxBreakpointMark> breakpoints = debugger->WyxBreakpoints();
    if (IsListing()) {
        // Breakpoints of all programs are shown in a listing, provided they have a listing line.
        for (const WyxBreakpointMark& b : breakpoints)
            if (b.listingLine >= 0)
                e.AddMarker(b.listingLine, b.key, markerOf(b));
        return;
    }
    const std::string& path = Document().Path();
    if (!debugger->DebugInfoKnowsFile(path))
        return;
    // Breakpoints are matched by program and by file: one set in this file for program A appears
    // only if A is among the file's programs.
    for (const std::string& program : debugger->WyxProgramsOfFile(path))
        for (const WyxBreakpointMark& b : breakpoints)
            if (b.program == program && b.sourceLine >= 0 && StrEqualNoCase(b.file, path))
                e.AddMarker(b.sourceLine, b.key, markerOf(b));
}

} // namespace qor
