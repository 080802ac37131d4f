// What the Wyx core control asks of the debug bar and the views around it: the bar's selection
// (core combo and program combo), its redraws, the status line, and the source and listing views
// that show a core's position. The debugger views implement it; tests record the calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor::wyx {

// A code address's place in the sources: the global listing line index, the file and its line
// (-1 each when unknown).
struct WyxPosition {
    int32_t lineIndex = -1;
    std::string file;
    int32_t line = -1;
};

class WyxCoreViewsIf {
public:
    virtual ~WyxCoreViewsIf() = default;

    // The core combo: the selected slot (-1 none), selecting one, and its redraw or refill.
    virtual int SelectedSlot() const = 0;
    virtual void SelectSlot(int slot) = 0;
    virtual void FillWyxCoreCombo() = 0;
    // The program combo: its entries in order, the entry shown and its text.
    virtual void SetProgramEntries(const std::vector<std::string>& entries) = 0;
    virtual void SelectProgramEntry(int entry) = 0;
    virtual std::string ProgramComboText() const = 0;

    // The bar re-reads what it shows; the status line with the link's prefix.
    virtual void RefreshDisplay() = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // The bar's 100 ms poll runs and is armed.
    virtual void StartPoll() = 0;
    virtual void RefreshWatch() = 0;
    virtual void HideHoverTip() = 0;

    // The active view shows the program's listing (the project's or the stand-alone one).
    virtual bool ActiveViewIsListing() const = 0;
    // Switches the active view between source and listing at a global line index.
    virtual void ToggleSourceListing(int32_t lineIndex) = 0;
    // Opens or activates a source; false when it cannot be shown.
    virtual bool OpenSource(const std::string& file) = 0;
    // The execution marker of a Wyx core on a line of the active view; -1 takes it off.
    virtual void ShowExecutionLine(int32_t line) = 0;
    virtual void RefreshWyxBreakpointMarkers() = 0;

    // Project mode: the build pane loads the selected program from the Kyv image (true: handled),
    // shows a core's location, and refreshes the call stack and the other debug views.
    virtual bool LoadProjectWyxProgram() = 0;
    virtual bool ShowProjectWyxLocation() = 0;
    virtual void RefreshDebugViews(bool rebuildCallStack) = 0;
};

// Where the addresses of a Wyx program lie in its sources. In project mode the line tables of the
// project, else the program symbol directory of the stand-alone assembler project.
class WyxPositionsIf {
public:
    virtual ~WyxPositionsIf() = default;
    // `start`: the position a step starts from (project mode takes the nearest source line).
    virtual WyxPosition PositionOf(const std::string& program, uint32_t address, bool start) const = 0;
    // The program's image in the assembler project's binary file, in 16-bit words; false when
    // the program has none.
    virtual bool FindImage(const std::string& program, int32_t& offset, int32_t& length) const = 0;
};

} // namespace qor::wyx
