// The Debug and Tools menu commands of the debugger: their ids, texts and keys, and when each
// is enabled. The frame routes them to the debug bar and to the source-level run control; the
// rules are plain data over the debugger's state, so they are checked without windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

namespace DebugMenuId {
inline constexpr int Go = 32788, StepInto = 32786, StepOver = 32787, ToggleBreakpoint = 32812;
inline constexpr int KyvReset = 32789, KyvPause = 10160, ShowNextStatement = 32839, StepOut = 32841;
inline constexpr int RunToCursor = 32843, KyvRemoveAllBreakpoints = 32817, WyxRemoveAllBreakpoints = 32794;
inline constexpr int LinkTest = 32889, DeviceProgram = 32810;
} // namespace DebugMenuId

struct DebugMenuCommand {
    int id;
    const char* text; // the menu text with its key after a tab; empty for a key-only command
};

// The commands in menu order.
const std::vector<DebugMenuCommand>& DebugMenuCommands();

// What the enable rules read.
struct DebugMenuState {
    bool projectOpen = false;
    bool sessionActive = false;
    bool applicationLoaded = false;
    bool coreHalted = false;
    bool qorc = false;
    bool activeView = false;
    // The active view's file is the source of a known Wyx program.
    bool activeFileIsWyx = false;
    bool steppedIntoListing = false;
    size_t callStackFrames = 0;
    // The debug bar's own rules: the run commands, 10134 (toggle), 10133 and 10330 (remove all).
    bool barRunCommands = false;
    bool barToggle = false;
    bool barRemoveAllKyv = false;
    bool barRemoveAllWyx = false;
    // The frame's own condition for Device Program.
    bool frameProgrammerCondition = false;
};

bool DebugMenuEnabled(int id, const DebugMenuState& state);

} // namespace qor
