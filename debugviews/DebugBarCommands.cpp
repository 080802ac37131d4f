// The debug bar's command table, its enable rules and the commands it carries out itself (the
// removal of every breakpoint, Device Program, the Wyx cores' reset, load, Go and steps); the Kyv
// run control's commands go to their owners through the bar's hooks, one link command at a time.
#include "debug/target/TargetAccess.h"
#include "debugviews/DebugBarModel.h"
#include "debugviews/IShell.h"
#include "platform/Prompt.h"

#include <algorithm>

namespace qor {

namespace id = DebugBarCommandId;

namespace {

// A button of the bar runs the command of the same row.
CommandId CommandOf(CommandId command) {
    // Ids without a row of their own pass through unchanged, so mapping an id twice does no harm.
    // UpdateCommand and RunCommand both map first, which is why their switches name only the menu
    // commands.
    switch (command) {
    case id::GoButton:
        return id::Go;
    case id::StepIntoButton:
        return id::StepInto;
    case id::StepOverButton:
        return id::StepOver;
    case id::ToggleBreakpointButton:
        return id::ToggleBreakpoint;
    case id::KyvResetButton:
        return id::KyvReset;
    case id::RemoveAllKyvButton:
        return id::KyvRemoveAllBreakpoints;
    default:
        return command;
    }
}

// Go, StepInto and StepOver are listed too: they get this far in RunCommand when RunWyxCommand has
// declined them, as it does while the active source is a Kyv one.
bool IsRunControl(CommandId command) {
    static constexpr CommandId commands[] = {
        id::Go,       id::StepInto, id::StepOver,    id::ToggleBreakpoint, id::KyvReset,
        id::KyvPause, id::StepOut,  id::RunToCursor, id::ShowNextStatement};
    return std::find(std::begin(commands), std::end(commands), command) != std::end(commands);
}

} // namespace

const std::vector<DebugBarAccelerator>& DebugBarAccelerators() {
    static const std::vector<DebugBarAccelerator> keys = {
        {id::Go, "F5"},
        {id::StepInto, "F11"},
        {id::StepOver, "F10"},
        {id::ToggleBreakpoint, "F9"},
        {id::KyvReset, "Ctrl+F5"},
        {id::KyvPause, "Alt+F5"},
        {id::ShowNextStatement, "Ctrl+$"},
        {id::StepOut, "Ctrl+F11"},
        {id::RunToCursor, "Ctrl+F10"},
        {id::KyvRemoveAllBreakpoints, "Alt+F9"},
        {id::WyxReset, "Ctrl+Shift+F5"},
        {id::WyxRemoveAllBreakpoints, "Alt+Shift+F9"},
        {id::LinkTest, "Ctrl+Alt+Insert"},
    };
    return keys;
}

// Go and the two steps need a session, a loaded program and a run state of at least Halted. With a
// Wyx source in front the selected core must be halted as well; its range is tested first, because
// the number is used to pick the store's slot.
bool DebugBarModel::RunCommandsAllowed() const {
    if (!services_.shell.Modes().debugSessionActive || !programLoaded || runState_ < Halted)
        return false;
    return !ActiveSourceIsWyx() || (selectedCore_ >= 0 && selectedCore_ < wyx::WyxBreakpointStore::SlotCount &&
                                    store_.Slot(selectedCore_).State() == WyxHalted);
}

bool DebugBarModel::WyxCoreSelected() const {
    return wyxControl_ && selectedCore_ >= 0 && selectedCore_ < wyx::WyxBreakpointStore::SlotCount;
}

// Unlike RunCommandsAllowed this ignores the active source and the state of the core itself, so
// reset and load are also offered for a core that is not halted.
bool DebugBarModel::WyxCommandsAllowed() const {
    return services_.shell.Modes().debugSessionActive && runState_ >= Halted && HasWyxCores() && WyxCoreSelected();
}

// Without the hook the source counts as a Kyv one, so Go and the steps take the Kyv path.
bool DebugBarModel::ActiveSourceIsWyx() const {
    return hooks_.activeSourceIsWyx && hooks_.activeSourceIsWyx();
}

// Chooses the Wyx action first and runs it in one place at the end. False tells RunCommand to try
// its other branches. Reset and load apply whatever the source is, while Go and the steps are
// taken only for a Wyx source.
bool DebugBarModel::RunWyxCommand(CommandId command) {
    const bool wyxSource = ActiveSourceIsWyx();
    wyx::WyxCoreControl* control = wyxControl_;
    std::function<void()> run;
    switch (command) {
    case id::WyxReset:
        run = [control] { control->OnWyxReset(); };
        break;
    case id::WyxLoad:
        run = [control] { control->OnWyxLoad(); };
        break;
    case id::Go:
        if (wyxSource)
            run = [control] { control->GoWyx(); };
        break;
    case id::StepInto:
    case id::StepOver:
        if (wyxSource)
            run = [control, over = command == id::StepOver] { control->StepWyx(over, true, true); };
        break;
    default:
        break;
    }
    if (!run || !control)
        return false;
    // Has to come before the link command, while the bar still holds the values of the last stop.
    RememberStopTexts();
    return RunLinkCommand(run);
}

// A button is mapped to its menu command first, so both follow one rule. Commands without a case,
// such as KyvReset, KyvPause or DeviceProgram, leave the ui object untouched.
void DebugBarModel::UpdateCommand(CommandUi& ui) {
    switch (CommandOf(ui.Id())) {
    case id::WyxReset:
    case id::WyxLoad:
        ui.Enable(WyxCommandsAllowed());
        break;
    case id::LinkTest:
        ui.Enable(LinkTestAllowed());
        break;
    case id::Go:
    case id::StepInto:
    case id::StepOver:
        ui.Enable(RunCommandsAllowed());
        break;
    case id::StepOut:
    case id::RunToCursor:
    case id::ShowNextStatement:
        // Without a session the run control is not connected and there is nothing to step.
        ui.Enable(hooks_.menuState && DebugMenuEnabled(CommandOf(ui.Id()), hooks_.menuState()));
        break;
    case id::KyvRemoveAllBreakpoints:
        // Project mode asks the project's own breakpoints through the hook, otherwise those of the
        // target access count. RunCommand splits the removal the same way, so the two have to
        // change together.
        if (services_.shell.Modes().projectMode)
            ui.Enable(hooks_.projectKyvBreakpointsExist && hooks_.projectKyvBreakpointsExist());
        else
            ui.Enable(access_ && access_->CountBreakpoints(std::nullopt) != 0);
        break;
    case id::WyxRemoveAllBreakpoints:
    case id::RemoveAllWyxProgramBreakpoints:
        // One program with a breakpoint is enough; an empty program list disables both commands.
        ui.Enable(std::any_of(store_.Programs().begin(), store_.Programs().end(),
                              [](const auto& program) { return !program->Breakpoints().empty(); }));
        break;
    default:
        break;
    }
}

// The order matters: a busy link refuses everything, then the Wyx cores get their chance, then the
// Kyv run control, and the switch handles the rest. F10 in a Wyx source thus ends in StepWyx, in a
// Kyv source in hooks_.runControl.
bool DebugBarModel::RunCommand(CommandId requested) {
    const CommandId command = CommandOf(requested);
    if (linkBusy_)
        return false;
    if (RunWyxCommand(command))
        return true;
    if (IsRunControl(command)) {
        if (!hooks_.runControl)
            return false;
        // Toggling a breakpoint and showing the next statement leave the remembered texts of the
        // last stop as they are.
        if (command != id::ToggleBreakpoint && command != id::ShowNextStatement)
            RememberStopTexts();
        // The lambda refers to locals of this call, so it may only be run before RunCommand
        // returns.
        return RunLinkCommand([&] { hooks_.runControl(command); });
    }
    switch (command) {
    case id::KyvRemoveAllBreakpoints:
        return RunLinkCommand([&] {
            if (services_.shell.Modes().projectMode) {
                if (hooks_.removeProjectKyvBreakpoints)
                    hooks_.removeProjectKyvBreakpoints();
            } else if (access_) {
                access_->ClearBreakpoints(services_.shell.Modes().debugSessionActive);
            }
        });
    // This and the next case work on the store alone and do not go through RunLinkCommand.
    case id::WyxRemoveAllBreakpoints:
        store_.RemoveAllBreakpoints();
        return true;
    case id::RemoveAllWyxProgramBreakpoints:
        for (const auto& program : store_.Programs())
            program->DeleteAllBreakpoints();
        return true;
    case id::DeviceProgram:
        DeviceProgram();
        return true;
    case id::LinkTest:
        // The rule is checked again here, independent of the command's enabled state. A test that
        // is not allowed still counts as handled and returns true.
        if (LinkTestAllowed())
            return RunLinkCommand([&] { hooks_.linkTest(); });
        return true;
    default:
        return false;
    }
}

bool DebugBarModel::LinkTestAllowed() const {
    return runState_ >= Halted && ChipFamily() == FamilyCxxx && hooks_.linkTest;
}

// Each question can end the command, and the session is stopped before the trace question.
// Answering yes to the first and no to the second therefore leaves the session stopped without
// opening the programmer.
void DebugBarModel::DeviceProgram() {
    PromptIf& prompt = services_.prompt;
    const ShellModes modes = services_.shell.Modes();
    if (modes.libraryMode) {
        prompt.MessageBox("Device Programming not available in Library Mode!", "", PromptButtons::Ok,
                          PromptIcon::Warning);
        return;
    }
    if (modes.debugSessionActive) {
        if (prompt.MessageBox("This will stop debugging\nContinue?", "", PromptButtons::YesNo, PromptIcon::Question) !=
            PromptYes)
            return;
        // The modes are read afresh, since the copy above dates from before the prompt and the
        // session may have ended while it was open.
        if (services_.shell.Modes().debugSessionActive && hooks_.stopSession)
            hooks_.stopSession();
    }
    if (modes.projectMode && modes.traceConfigured &&
        prompt.MessageBox("WARNING - Current project configuration specifies TRACE\nContinue?", "",
                          PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
        return;
    if (!hooks_.openProgrammer)
        return;
    // Set only after the last early return, so a declined prompt cannot leave the flag on.
    inPoll_ = true;
    hooks_.openProgrammer();
    inPoll_ = false;
}

} // namespace qor
