/*
 * Holds the debugger's menu table and decides from a state snapshot whether a command is enabled.
 * The decision reads nothing but its arguments, so the caller must fill in a current state before
 * each query.
 */
#include "debug/session/DebugMenuRules.h"

namespace qor {

const std::vector<DebugMenuCommand>& DebugMenuCommands() {
    using namespace DebugMenuId;
    // Built on the first call and kept, so the returned reference stays valid for later use.
    static const std::vector<DebugMenuCommand> commands = {
        {Go, "&Go\tF5"},
        {StepInto, "&Step into\tF11"},
        {StepOver, "Step &over\tF10"},
        {ToggleBreakpoint, "Toggle &Breakpoint\tF9"},
        {KyvReset, "Kyv Reset\tCtrl+F5"},
        {KyvPause, "Kyv Pause Execution\tAlt+F5"},
        {ShowNextStatement, "Kyv Show &next statement\tCtrl+$"},
        {StepOut, "Kyv Step out\tCtrl+F11"},
        {RunToCursor, "Kyv Run to cursor\tCtrl+F10"},
        {KyvRemoveAllBreakpoints, "Kyv Remove &all Breakpoints\tAlt+F9"},
        {WyxRemoveAllBreakpoints, "Wyx Remove &all Breakpoints\tShift+Alt+F9"},
        {LinkTest, ""},
        {DeviceProgram, "Device &Program..."},
    };
    return commands;
}

bool DebugMenuEnabled(int id, const DebugMenuState& s) {
    using namespace DebugMenuId;
    switch (id) {
    case Go:
    case StepInto:
    case StepOver:
        return s.barRunCommands;
    case ToggleBreakpoint:
        return s.barToggle;
    case KyvReset:
        return s.sessionActive && s.applicationLoaded;
    case KyvPause:
        return s.sessionActive && !s.coreHalted && s.qorc;
    case ShowNextStatement:
        return s.sessionActive && s.coreHalted;
    case StepOut:
        if (!s.activeView || s.activeFileIsWyx || !s.coreHalted)
            return false;
        // With a project open, two frames leave the command disabled and three enable it. Without
        // one the frame count is ignored and steppedIntoListing decides.
        return s.projectOpen ? s.callStackFrames > 2 : s.steppedIntoListing;
    case RunToCursor:
        // The bar's toggle rule must hold as well, in addition to a halted session and a non-Wyx
        // view.
        return s.activeView && s.coreHalted && s.sessionActive && !s.activeFileIsWyx && s.barToggle;
    case KyvRemoveAllBreakpoints:
        return s.barRemoveAllKyv;
    case WyxRemoveAllBreakpoints:
        return s.barRemoveAllWyx;
    case LinkTest:
        return true;
    case DeviceProgram:
        return s.projectOpen || s.frameProgrammerCondition;
    // An id without a case stays disabled, so a new table entry needs its own rule here.
    default:
        return false;
    }
}

} // namespace qor
