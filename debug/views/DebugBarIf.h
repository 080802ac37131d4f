// What the build, the listing queries and the assembler project ask of the Wyx debug bar: its
// run state, the selected Wyx core and program, the Escape check of long operations and the
// resolving of a source position. The debugger views implement it; tests use FakeDebugBar.
#pragma once
#include "buildsys/SourceLocationList.h"

#include <cstdint>
#include <string>

namespace qor {

class DebugBarIf {
public:
    // Core states from 1 to this one mean a program is loaded on the core.
    static constexpr int LastProgramLoadedState = 4;

    virtual ~DebugBarIf() = default;

    // The Kyv run state: 0 idle, 1 after a reset, 3 running, 4 and above halted.
    virtual int RunState() const = 0;
    // The core slot selected in the bar (0 to 15, core 63 - slot), or -1.
    virtual int SelectedWyxCore() const = 0;
    // The state of a core slot; 0 for a slot outside 0 to 15.
    virtual int WyxCoreState(int slot) const = 0;
    // The name of the program loaded on the core slot; empty when none is.
    virtual std::string WyxCoreProgram(int slot) const = 0;
    // The program named by the bar's program selector; empty when none is.
    virtual std::string SelectedWyxProgram() const = 0;
    // True when the user pressed Escape since the last look (the bar then counts as stopped by
    // the user); quiet says nothing about it. False at once while the bar is busy itself.
    virtual bool CheckUserAbort(bool quiet) = 0;
    // Resolves a source position into an address and line through the debug information; the
    // user picks one when several modules match. False when it has no code.
    virtual bool ResolveSourceLocation(const std::string& file, int32_t line, BreakpointLocation& location) = 0;
};

} // namespace qor
