/*
 * Joins the bar and the shell to the run controls in both directions. The view methods turn what
 * the run controls ask for into calls on the shell, the bar or the bar's hooks, while the free
 * functions send the bar's commands and polls to the run controls. After a handled command the run
 * state, the loaded flag and the step-out and live-arm flags are copied back into the bar.
 * ConnectRunControl installs hooks that refer to the run controls, so DisconnectRunControl has to
 * empty them before those objects go away.
 */
#include "debugviews/DebugBarRunControl.h"

#include "debug/session/KyvRunControl.h"
#include "debug/session/KyvSession.h"
#include "debug/session/KyvSourceRunControl.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/DebugBarModel.h"
#include "debugviews/IShell.h"
#include "debugviews/ShellViewIf.h"
#include "debugviews/SourceLocations.h"
#include "platform/Prompt.h"

namespace qor {

namespace id = DebugBarCommandId;

// ---- The windows ----------------------------------------------------------------------------

void DebugBarRunViews::ClearIpMarkers() {
    shell_.ClearIpMarkers();
}

void DebugBarRunViews::ShowStatus(std::string_view text) {
    bar_.ShowStatus(std::string(text));
}

// Both overloads are needed, as each of the two view interfaces declares ShowStatus with its own
// parameter type.
void DebugBarRunViews::ShowStatus(const std::string& text) {
    bar_.ShowStatus(text);
}

bool DebugBarRunViews::EscapePressed() {
    return prompt_.CheckUserAbort();
}

void DebugBarRunViews::PutTraceByte(uint8_t byte, double stamp) {
    if (traceByte)
        traceByte(byte, stamp);
}

void DebugBarRunViews::StartPollTimer() {
    bar_.StartPoll();
}

// Every hook is tested first because calling an empty std::function throws. The Wyx states and the
// synthesis slot are brought up to date before the watch is refreshed.
void DebugBarRunViews::RefreshViewsAfterStop() {
    const DebugBarHooks& hooks = bar_.Hooks();
    if (hooks.updateWyxCoreStates)
        hooks.updateWyxCoreStates();
    if (hooks.readSynthesisSlot)
        hooks.readSynthesisSlot();
    if (hooks.refreshWatch)
        hooks.refreshWatch();
    HideHoverTip();
}

void DebugBarRunViews::RefreshDisplay() {
    bar_.RefreshDisplay();
}

bool DebugBarRunViews::ActiveViewIsListing() const {
    return shell_.IsActiveViewSrcListing() || shell_.IsActiveViewAppListing();
}

// This is not the plain opposite of ActiveViewIsListing: with no active view there is no source
// view either, and the answer is false.
bool DebugBarRunViews::ActiveViewIsSource() const {
    const ShellViewIf* view = shell_.ActiveView();
    return view && !view->IsListing();
}

void DebugBarRunViews::ToggleSourceListing(int32_t lineIndex) {
    shell_.ToggleSourceListing(lineIndex);
}

// The line is handed to the view unchanged, so callers convert one-based listing lines beforehand.
// False means there was no view to show it in.
bool DebugBarRunViews::ShowInActiveView(int32_t line) {
    ShellViewIf* view = shell_.ActiveView();
    if (!view)
        return false;
    view->ShowExecutionLine(line, ExecutionMarker);
    return true;
}

// `lineIndex` counts in the listing and `line` in the source file. An active listing takes
// precedence, and then neither the file nor `openFile` matters.
void DebugBarRunViews::MarkExecutionLine(const std::string& file, int32_t line, int32_t lineIndex, bool openFile) {
    if (ActiveViewIsListing()) {
        ShowInActiveView(lineIndex);
        return;
    }
    if (file.empty() || line < 0)
        return;
    // The document is opened on request or when the active view shows another file. Without an
    // active view and without `openFile` nothing is opened, and ShowInActiveView then does
    // nothing. A failed open returns early, so that the marker does not land in the wrong
    // document.
    if (openFile || (shell_.ActiveView() && shell_.ActiveView()->DocumentPath() != file))
        if (!openDocument_ || !openDocument_(file))
            return;
    ShowInActiveView(line);
}

void DebugBarRunViews::MarkBreakpoint(const TargetBreakpoint& breakpoint) {
    shell_.MarkListingBreakpoint(breakpoint.address, breakpoint.listingLine, breakpoint.sourceFile,
                                 breakpoint.sourceLine, KyvBreakpointMarker);
}

void DebugBarRunViews::UnmarkBreakpoint(const TargetBreakpoint& breakpoint) {
    shell_.UnmarkListingBreakpoint(breakpoint.address, breakpoint.listingLine, breakpoint.sourceFile,
                                   breakpoint.sourceLine);
}

void DebugBarRunViews::RestoreBreakpointMarkers() {
    shell_.RestoreBreakpointMarkers();
}

void DebugBarRunViews::ToggleWyxBreakpoint(const BreakpointLocation& location) {
    if (toggleWyxBreakpoint)
        toggleWyxBreakpoint(location);
}

// The shell offers only a toggle, so the present state is checked first; toggling blindly would
// leave a listing that is already up. It is checked again afterwards because the toggle may not
// have brought one up. Listing lines count from one here: 120 is shown as index 119, and 0 or less
// moves nothing.
void DebugBarRunViews::SwitchToListing(int32_t listingLine) {
    if (!ActiveViewIsListing())
        shell_.ToggleSourceListing(-1);
    if (ActiveViewIsListing() && listingLine > 0)
        ShowInActiveView(listingLine - 1);
}

void DebugBarRunViews::SwitchToSource() {
    if (ActiveViewIsListing())
        shell_.ToggleSourceListing(-1);
}

// Unlike MarkExecutionLine, this goes through `openDocument_` each time and ignores whether a
// listing is active. The result tells the caller whether a view could be given the line.
bool DebugBarRunViews::ShowExecutionLine(const std::string& file, int32_t line) {
    if (file.empty() || !openDocument_ || !openDocument_(file))
        return false;
    return ShowInActiveView(line);
}

// The kind of the active view is not checked, so the listing must already be in front when this is
// called.
void DebugBarRunViews::ShowListingLine(int32_t listingLine) {
    if (listingLine > 0)
        ShowInActiveView(listingLine - 1);
}

void DebugBarRunViews::RefreshDebugViews(bool withStack) {
    if (bar_.Hooks().refreshDebugViews)
        bar_.Hooks().refreshDebugViews(withStack);
}

// The synthesis slot is read before the position is updated. The `true` is the hook's
// `skipRedraw`, and ConnectRunControl routes that hook back into the run control.
void DebugBarRunViews::AfterStep() {
    if (bar_.Hooks().readSynthesisSlot)
        bar_.Hooks().readSynthesisSlot();
    if (bar_.Hooks().updateKyvPosition)
        bar_.Hooks().updateKyvPosition(true);
    HideHoverTip();
}

void DebugBarRunViews::HideHoverTip() {
    if (bar_.Hooks().hideHoverTip)
        bar_.Hooks().hideHoverTip();
}

void DebugBarRunViews::RefreshWyxCores() {
    if (bar_.Hooks().updateWyxCoreStates)
        bar_.Hooks().updateWyxCoreStates();
}

void DebugBarRunViews::RefreshDebugBar() {
    bar_.RefreshDisplay();
}

// ---- The commands ---------------------------------------------------------------------------

namespace {

// The caret line of the active view, resolved to code.
bool CaretLocation(const DebugBarRunParts& parts, SourceLocation& location) {
    const ShellViewIf* view = parts.shell.ActiveView();
    if (!view || !parts.locations)
        return false;
    // This lookup may put a question to the user when the line is ambiguous, so it belongs to
    // explicit commands. MenuState resolves without these options.
    location.options = LocationOption::LetUserChoose | LocationOption::PreferSelectedWyx;
    return parts.locations->ResolveViewLocation(location, view, -1);
}

} // namespace

DebugMenuState MenuState(const DebugBarRunParts& parts) {
    DebugMenuState state;
    const ShellModes modes = parts.shell.Modes();
    state.projectOpen = modes.projectMode;
    state.sessionActive = modes.debugSessionActive;
    state.applicationLoaded = parts.bar.programLoaded;
    // The comparison relies on the order of the run states: Halted and whatever ranks above it
    // count as halted.
    state.coreHalted = parts.bar.GetRunState() >= DebugBarModel::Halted;
    state.qorc = parts.bar.ChipFamily() == DebugBarModel::FamilyCxxx;
    const ShellViewIf* view = parts.shell.ActiveView();
    state.activeView = view != nullptr;
    const DebugBarHooks& hooks = parts.bar.Hooks();
    state.activeFileIsWyx = hooks.activeSourceIsWyx && hooks.activeSourceIsWyx();
    state.steppedIntoListing = parts.run.StepOutPossible();
    state.callStackFrames = parts.stack ? parts.stack->KnownFrameCount() : 0;
    // The caret line has Kyv code (the breakpoint toggle's rule), resolved without asking.
    if (view && parts.locations && state.coreHalted) {
        SourceLocation location;
        state.barToggle = parts.locations->ResolveViewLocation(location, view, -1) && !location.isWyx;
    }
    return state;
}

void RunControlCommand(const DebugBarRunParts& parts, CommandId command) {
    KyvRunControl& run = parts.run;
    // Outside project mode the source-level control is ignored even if `parts` carries one, so the
    // cases below fall back to the assembler-level control.
    KyvSourceRunControl* source = parts.shell.Modes().projectMode ? parts.source : nullptr;
    switch (command) {
    case id::Go:
        run.OnGo();
        break;
    case id::StepInto:
        run.OnStepInto();
        break;
    case id::StepOver:
        run.OnStepOver();
        break;
    case id::KyvReset:
        // Kyv Reset goes to the session and not to the run control. The call stack is put back to
        // its top frame before the reset.
        if (parts.stack)
            parts.stack->RestoreTopFrame();
        parts.session.OnKyvReset();
        break;
    case id::KyvPause:
        run.OnKyvPause();
        break;
    case id::StepOut:
        if (source)
            source->OnKyvStepOut();
        else
            run.OnKyvStepOut();
        break;
    case id::ShowNextStatement:
        if (source)
            source->ShowNextStatement();
        else
            run.MarkCurrentLine(true);
        break;
    case id::RunToCursor: {
        const ShellViewIf* view = parts.shell.ActiveView();
        // Leaving by `break` instead of `return` still brings the bar's state up to date below.
        if (!view)
            break;
        // The two run controls take the same three values in a different order: the listing flag
        // comes last here and first in the call below.
        if (source)
            source->OnKyvRunToCursor(view->DocumentPath(), view->CaretLine(), view->IsListing());
        else
            run.OnKyvRunToCursor(view->IsListing(), view->DocumentPath(), view->CaretLine());
        break;
    }
    case id::ToggleBreakpoint: {
        // A running core takes a new breakpoint only where it can be stopped for it.
        if (parts.shell.Modes().debugSessionActive && parts.bar.GetRunState() <= DebugBarModel::Running &&
            !run.LiveArm() && parts.bar.ChipFamily() != DebugBarModel::FamilyCxxx)
            break;
        SourceLocation location;
        if (CaretLocation(parts, location))
            run.ToggleBreakpoint(location);
        break;
    }
    // A command that is not handled here leaves the bar's state untouched.
    default:
        return;
    }
    // The run control keeps the core's state in the target access and the session whether a
    // program is loaded (a Kyv Reset forgets the bar's state); the bar shows and polls by them.
    parts.bar.SetRunState(parts.bar.Session() ? parts.bar.Session()->RunState() : parts.bar.GetRunState());
    parts.bar.programLoaded = parts.session.ProgramLoaded();
    parts.bar.stepOutPossible = run.StepOutPossible();
    parts.bar.liveArm = run.LiveArm();
}

void ConnectRunControl(const DebugBarRunParts& parts) {
    DebugBarHooks& hooks = parts.bar.Hooks();
    KyvRunControl& run = parts.run;
    // `parts` is captured by value, so the caller's struct may be a temporary. The copy still
    // refers to the same bar, shell, run control and session, which must outlive the hook.
    hooks.runControl = [parts](CommandId command) { RunControlCommand(parts, command); };
    hooks.waitKyvBreak = [&run] { return run.PollKyvBreak(); };
    hooks.resumeAfterTrap = [&run] { return run.ResumeAfterTrap(); };
    hooks.updateKyvPosition = [&run](bool skipRedraw) { run.UpdateKyvPosition(skipRedraw); };
    hooks.examineStandaloneStop = [&run] { return run.HandleUnexpectedStop(); };
    hooks.markCurrentLine = [&run] { run.MarkCurrentLine(true); };
    hooks.menuState = [parts] { return MenuState(parts); };
    // Only with a source-level control does the bar get a `projectBreak` hook; in stand-alone mode
    // this function leaves it as it was.
    if (KyvSourceRunControl* source = parts.source) {
        run.SetProjectRun(source);
        // The quiet stop of the monitor moves nothing but is a stop all the same.
        hooks.projectBreak = [source] {
            source->PollKyvBreak();
            return true;
        };
    }
}

// Empties the same eight hooks that ConnectRunControl can set. A hook added there has to be added
// here too, or it would go on calling into a session that has ended.
void DisconnectRunControl(DebugBarModel& bar) {
    DebugBarHooks& hooks = bar.Hooks();
    hooks.runControl = nullptr;
    hooks.waitKyvBreak = nullptr;
    hooks.resumeAfterTrap = nullptr;
    hooks.updateKyvPosition = nullptr;
    hooks.examineStandaloneStop = nullptr;
    hooks.markCurrentLine = nullptr;
    hooks.projectBreak = nullptr;
    hooks.menuState = nullptr;
}

} // namespace qor
