// The frame's "Kyv Trap configuration" and "Kyv Verify Firmware" commands over the debug
// session's target: the trap window edits the project's trap settings, and whatever button
// closed it, the traps are programmed again while the Kyv core is halted; the verification
// window opens on a halted core with the last link's map and the target's application image.
#pragma once
#include "debug/target/TrapSettings.h"
#include "project/HeadlessProjectServices.h"
#include "shell/services/DebuggerServiceIf.h"

#include <functional>

namespace qor {

class MapFileReader;
class ProgramImage;
class TargetAccess;

// The windows the commands open; the wx side implements them, tests record them.
class TargetToolWindowsIf {
public:
    virtual ~TargetToolWindowsIf() = default;
    // Runs the trap window modally on the settings (OK stores into them, Abort does not).
    virtual void RunTrapWindow(TrapSettings& settings) = 0;
    // Runs the verification window modally; `image` is null when the target holds none.
    virtual void RunVerifyWindow(TargetAccess& target, const ProgramImage* image, const MapFileReader& map) = 0;
};

// The project file's trap lines kept as the trap settings the commands edit; a project load
// reads and drops the debug information through the debugger, once the frame has one.
class TrapKeepingDebuggerState : public KeptDebuggerState {
public:
    bool SetTrap(int entry, const std::string& text) override { return traps.SetTrap(entry, text); }
    std::optional<std::array<std::string, 3>> TrapTexts() const override { return traps.TrapTexts(); }
    void DiscardDebugInfo() override {
        if (debugger)
            debugger->DiscardDebugInfo();
    }
    void LoadDebugInfo() override {
        if (debugger)
            debugger->LoadDebugFile();
    }
    void ShowTraceTab(bool shown) override {
        if (showTraceTab)
            showTraceTab(shown);
    }

    TrapSettings traps;
    DebuggerServiceIf* debugger = nullptr;
    // The build pane's Trace tab, which a project with trace on shows; unset, there is none.
    std::function<void(bool shown)> showTraceTab;
};

class TargetToolCommands {
public:
    TargetToolCommands(TrapSettings& traps, TargetToolWindowsIf& windows) : traps_(traps), windows_(windows) {}

    // `target` is the session's target access, null without a session. True when the traps
    // were programmed into the chip afterwards.
    bool RunTrapConfiguration(TargetAccess* target);
    // Opens the verification window when the core is halted; false (nothing opened) otherwise.
    bool RunVerifyFirmware(TargetAccess* target, const MapFileReader& map);

private:
    TrapSettings& traps_;
    TargetToolWindowsIf& windows_;
};

} // namespace qor
