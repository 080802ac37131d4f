// The frame's debug session; see FrameDebugSession.h.
#include "shell/frame/FrameDebugSession.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"
#include "debug/link/MSComm.h"
#include "debug/session/CBuildProgramLines.h"
#include "debug/session/CallStackRunHooks.h"
#include "debug/session/DebugSessionStart.h"
#include "debug/session/KyvRunControl.h"
#include "debug/session/KyvSourceRunControl.h"
#include "debug/target/CallStackSources.h"
#include "debug/target/TargetAccess.h"
#include "debugviews/DebugBarModel.h"
#include "debugviews/DebugBarWyxPositions.h"
#include "debugviews/IShell.h"
#include "debugviews/ShellViewIf.h"
#include "platform/Prompt.h"
#include "platform/TimerHost.h"
#include "shell/editor/EditorControl.h"

namespace qor {

namespace {

uint32_t RuntimeAddress(int32_t entry) {
    return entry < 0 ? UnknownValue : static_cast<uint32_t>(entry);
}

// Hands the breakpoints from one list to the other as not yet planted: a target that is gone,
// or not yet linked, holds none of their words.
void MoveUnarmed(TargetBreakpointList& from, TargetBreakpointList& to) {
    for (TargetBreakpoint& breakpoint : from.Items()) {
        breakpoint.savedWord = TargetBreakpoint::None;
        breakpoint.pending = true;
        breakpoint.slot = 0;
    }
    to.Items().splice(to.Items().end(), from.Items());
}

} // namespace

// One session's objects, made in the order they lean on each other and taken apart in reverse.
struct FrameDebugSession::Live {
    Live(FrameDebugSession& owner, FrameSessionSetup chosen)
        : setup(std::move(chosen)), link(owner.parts_.opener, owner.parts_.prompt, owner.parts_.clock), access(link),
          run(access, owner.parts_.prompt, owner.parts_.clock, owner.views_),
          kyv(access, run, owner.parts_.prompt, owner.views_, owner, &owner.parts_.bar.ComIf()),
          lines(owner.parts_.debug, owner.parts_.listing), symbols(owner.parts_.debug),
          stack(
              owner.callStack_, access, owner.parts_.prompt, [&owner] { owner.RebuildCallStack(); },
              [&owner] { return owner.Guards(); }),
          source(run, access, owner.parts_.prompt, lines, owner.views_, stack),
          start(owner.parts_.debug, access, owner.parts_.prompt, owner, owner) {}

    FrameSessionSetup setup;
    MSComm link;
    TargetAccess access;
    KyvRunControl run;
    KyvSession kyv;
    CBuildProgramLines lines;
    CBuildCallStackSymbols symbols;
    CallStackRunHooks stack;
    KyvSourceRunControl source;
    DebugSessionStart start;
    // The application's image, read for the call stack's unwinding when first needed.
    ProgramImage image;
    bool imageRead = false;
    // Stand-alone mode: where the Wyx programs of the assembled program lie.
    std::optional<StandaloneWyxPositions> wyxPositions;
};

FrameDebugSession::FrameDebugSession(FrameDebugSessionParts parts)
    : parts_(std::move(parts)), views_(parts_.bar, parts_.shell, parts_.prompt, parts_.openDocument),
      wyx_(parts_.bar, parts_.prompt) {
    views_.traceByte = parts_.traceByte;
    parts_.bar.Hooks().activeSourceIsWyx = [this] { return ActiveSourceIsWyx(); };
    ConnectWyxViews();
}

// Where a Wyx core stands is shown in the source and listing views as the Kyv's is; the build
// pane loads and shows a project's Wyx programs.
void FrameDebugSession::ConnectWyxViews() {
    DebugBarWyxCores::ViewHooks& hooks = wyx_.Hooks();
    hooks.activeViewIsListing = [this] {
        const ShellViewIf* view = parts_.shell.ActiveView();
        return view && view->IsListing();
    };
    hooks.toggleSourceListing = [this](int32_t lineIndex) { parts_.shell.ToggleSourceListing(lineIndex); };
    hooks.openSource = [this](const std::string& file) { return parts_.openDocument && parts_.openDocument(file); };
    hooks.showExecutionLine = [this](int32_t line) {
        if (ShellViewIf* view = parts_.shell.ActiveView())
            view->ShowExecutionLine(line, EditorMarker::ExecutionLine);
    };
    hooks.refreshWyxBreakpointMarkers = [this] { ViewMarkersChanged(); };
    hooks.loadProjectWyxProgram = [this] { return parts_.debug.LoadWyxProgram(); };
    hooks.showProjectWyxLocation = [this] { return parts_.debug.ShowWyxLocation(); };
}

FrameDebugSession::~FrameDebugSession() {
    // The frame's views may be gone already.
    parts_.refreshDebugViews = nullptr;
    StopSession();
    parts_.bar.Hooks().activeSourceIsWyx = nullptr;
}

bool FrameDebugSession::ActiveSourceIsWyx() const {
    const ShellViewIf* view = parts_.shell.ActiveView();
    if (!view)
        return false;
    // A stand-alone program has no debug information: its assembly tells which lines are Wyx
    // code, in its sources and in its listing alike.
    if (live_ && !live_->setup.kyv.projectMode) {
        const ProgramSymbolDirectory* symbols = live_->setup.programSymbols;
        std::string program;
        return symbols &&
               symbols->WyxProgramAtLine(program, view->CaretLine(),
                                         view->IsListing() ? std::string() : view->DocumentPath()) &&
               !program.empty();
    }
    if (view->IsListing()) {
        if (!parts_.shell.IsActiveViewAppListing())
            return false;
        bool isWyx = false;
        std::string module;
        return parts_.listing.AddressOfListingLine(view->CaretLine(), isWyx, module) >= 0 && isWyx;
    }
    const dbginfo::SourceFile* file = parts_.debug.Info().FindFile(view->DocumentPath());
    return file && file->holdsWyx;
}

TargetAccess* FrameDebugSession::Access() {
    return live_ ? &live_->access : nullptr;
}

KyvRunControl* FrameDebugSession::Run() {
    return live_ ? &live_->run : nullptr;
}

KyvSourceRunControl* FrameDebugSession::SourceRun() {
    return live_ ? &live_->source : nullptr;
}

TargetBreakpointList& FrameDebugSession::Breakpoints() {
    return live_ ? live_->access.Breakpoints() : keptBreakpoints_;
}

bool FrameDebugSession::StartSession() {
    StopSession();
    std::optional<FrameSessionSetup> setup = parts_.setup ? parts_.setup() : std::nullopt;
    if (!setup)
        return false;
    live_ = std::make_unique<Live>(*this, std::move(*setup));
    Live& live = *live_;
    MoveUnarmed(keptBreakpoints_, live.access.Breakpoints());
    const KyvSessionSettings& kyv = live.setup.kyv;

    CBuildDebuggerServices services;
    services.listing = &parts_.listing;
    services.breakpoints = &live.access.Breakpoints();
    services.target = &live.access;
    services.projectOpen = [this] { return parts_.shell.Modes().projectValid; };
    services.refreshDebugViews = [this](bool withStack) { views_.RefreshDebugViews(withStack); };
    services.views = parts_.sourceViews;
    services.debugBar = parts_.wyxBar;
    services.wyxCores = &wyx_;
    parts_.debug.SetDebuggerServices(services);

    KyvRunSetup run;
    run.chip = &kyv.profile.Cpu();
    const CallStackEntries entries = parts_.debug.CallStack();
    run.runtime.xcall = RuntimeAddress(entries.xcall);
    run.runtime.xret = RuntimeAddress(entries.xret);
    run.runtime.ptrFunc = RuntimeAddress(entries.ptrFunc);
    run.projectMode = kyv.projectMode;
    run.symbols = kyv.projectMode ? nullptr : live.setup.programSymbols;
    run.traceConfigured = kyv.projectMode && live.setup.start.traceActive;
    live.run.SetSetup(run);
    live.kyv.SetSettings(kyv);
    if (parts_.traceSessionStarted)
        parts_.traceSessionStarted(live.setup, live.access);
    if (parts_.sessionTargetChanged)
        parts_.sessionTargetChanged(&live.access);

    DebugBarModel& bar = parts_.bar;
    bar.SetSession(&live.access);
    wyx::WyxChip chip;
    chip.cores = static_cast<int>(bar.ChipFlags() & 0x3F);
    chip.cxxx = kyv.profile.IsCxxx();
    chip.projectMode = kyv.projectMode;
    chip.projectHasWyxPrograms = kyv.projectMode && parts_.debug.WyxProgramPresent();
    wyx_.Control().SetSession(&live.access, chip);
    if (kyv.projectMode)
        wyx_.Control().SetSourceLookup({nullptr, &parts_.debug.Info(), &parts_.listing});
    else
        ConnectStandaloneWyx(live);
    ConnectRunControl(DebugBarRunParts{bar, parts_.shell, live.run, live.kyv, kyv.projectMode ? &live.source : nullptr,
                                       kyv.projectMode ? &live.stack : nullptr, parts_.locations});
    DebugBarHooks& hooks = bar.Hooks();
    // The source-level steps move the markers but leave the bar's fields as they were; a halted
    // core's registers are shown again after every command (a running one is not read).
    hooks.runControl = [this, command = hooks.runControl](CommandId id) {
        command(id);
        if (parts_.bar.GetRunState() >= DebugBarModel::Halted)
            parts_.bar.RefreshDisplay();
        ViewMarkersChanged();
    };
    // The bar's own commands (the device programmer) need the link free before they go on.
    hooks.stopSession = [this] {
        if (parts_.endSession)
            parts_.endSession();
    };
    hooks.linkTest = [this] {
        if (live_ && parts_.linkTest)
            parts_.linkTest(live_->link);
    };
    hooks.refreshDebugViews = [this](bool withStack) {
        if (withStack)
            RebuildCallStack();
        if (parts_.refreshDebugViews)
            parts_.refreshDebugViews(withStack);
        ViewMarkersChanged();
    };

    starting_ = true;
    const bool started = kyv.projectMode ? StartProject() : StartStandalone();
    starting_ = false;
    if (!started) {
        StopSession();
        return false;
    }
    SyncBar();
    ViewMarkersChanged();
    return true;
}

// A stand-alone program carries its Wyx programs in its own image: the store learns them from
// the program's assembly, and a core loads its program from the program's binary file.
void FrameDebugSession::ConnectStandaloneWyx(Live& live) {
    if (parts_.registerWyxPrograms)
        parts_.registerWyxPrograms();
    wyx::WyxCoreControl& control = wyx_.Control();
    if (live.setup.programSymbols) {
        live.wyxPositions.emplace(*live.setup.programSymbols);
        control.SetPositions(&*live.wyxPositions);
    }
    const ShellFolders folders = parts_.shell.Folders();
    control.SetBinaryFile(folders.assemblerProjectFolder + folders.assemblerProjectName + ".bin");
}

bool FrameDebugSession::StartProject() {
    Live& live = *live_;
    if (!live.kyv.StartTarget())
        return false;
    live.start.SetSettings(live.setup.start);
    bool ok = false;
    parts_.bar.RunLinkCommand([&] { ok = live.start.StartDebugSession(); });
    if (!ok)
        return false;
    FollowStartPosition();
    parts_.bar.kyvRegistersValid = true;
    return true;
}

bool FrameDebugSession::StartStandalone() {
    bool ok = false;
    parts_.bar.RunLinkCommand([&] { ok = live_->kyv.StartTarget(); });
    return ok;
}

void FrameDebugSession::StopSession() {
    if (!live_)
        return;
    Live& live = *live_;
    DebugBarModel& bar = parts_.bar;
    // The core is left where it stands, not at a frame the user only looked at.
    if (live.link.Linked())
        callStack_.RestoreTopFrame(live.access);
    callStack_.Selection().Forget();
    callStack_.Clear();
    bar.StopPoll();
    DisconnectRunControl(bar);
    DebugBarHooks& hooks = bar.Hooks();
    hooks.stopSession = nullptr;
    hooks.linkTest = nullptr;
    hooks.refreshDebugViews = nullptr;
    bar.EndSession();
    wyx_.Control().SetSession(nullptr, wyx::WyxChip{});
    wyx_.Control().SetPositions(nullptr);
    wyx_.Control().SetSourceLookup({});
    bar.SetSession(nullptr);
    bar.programLoaded = false;
    bar.kyvRegistersValid = false;
    bar.SetRunState(DebugBarModel::NoSession);
    views_.ClearIpMarkers();
    CBuildDebuggerServices services;
    services.listing = &parts_.listing;
    services.breakpoints = &keptBreakpoints_;
    parts_.debug.SetDebuggerServices(services);
    if (parts_.traceSessionEnded)
        parts_.traceSessionEnded();
    if (parts_.sessionTargetChanged)
        parts_.sessionTargetChanged(nullptr);
    live.link.EndSession(false);
    MoveUnarmed(live.access.Breakpoints(), keptBreakpoints_);
    live_.reset();
    bar.RefreshDisplay();
    ViewMarkersChanged();
    // The call stack's list empties with the frames.
    if (parts_.refreshDebugViews)
        parts_.refreshDebugViews(true);
}

void FrameDebugSession::SyncBar() {
    if (!live_)
        return;
    DebugBarModel& bar = parts_.bar;
    bar.SetRunState(live_->access.RunState());
    bar.stepOutPossible = live_->run.StepOutPossible();
    bar.liveArm = live_->run.LiveArm();
    bar.programLoaded = live_->kyv.ProgramLoaded();
    // In project mode the start to main makes the registers valid; a stand-alone program's
    // start to its entry does it in the Kyv session.
    if (!live_->setup.kyv.projectMode)
        bar.kyvRegistersValid = live_->kyv.RegistersValid();
    bar.RefreshDisplay();
}

void FrameDebugSession::ViewMarkersChanged() {
    if (viewMarkersChanged)
        viewMarkersChanged();
}

StackGuards FrameDebugSession::Guards() const {
    StackGuards guards;
    if (!live_)
        return guards;
    const DebugSessionSettings& settings = live_->setup.start;
    guards.cxxx = settings.profile.IsCxxx();
    guards.xdataStack = !live_->setup.assemblerProject;
    guards.xdataTop = settings.xdataStackTop;
    guards.xdataSize = settings.xdataStackSize;
    if (const uint32_t guard = live_->start.Position().xdataGuardAddress; guard != 0)
        guards.xdataGuardAddress = guard;
    guards.iramGuard = settings.iramStackGuard;
    return guards;
}

void FrameDebugSession::RebuildCallStack() {
    if (!live_ || !live_->setup.kyv.projectMode)
        return;
    Live& live = *live_;
    if (!live.imageRead) {
        std::string error;
        live.imageRead = live.image.LoadHexFile(live.setup.start.files.imagePath, error);
        if (!live.imageRead)
            return;
    }
    const DebugSessionSettings& settings = live.setup.start;
    CallStackSetup setup;
    setup.cxxx = settings.profile.IsCxxx();
    setup.assemblerProject = live.setup.assemblerProject;
    setup.iramLimit = settings.profile.GetInternalRamSize().usable;
    setup.xdataTop = settings.xdataStackTop;
    setup.xdataSize = settings.xdataStackSize;
    callStack_.Rebuild(live.access, live.symbols, parts_.debug.Map(), live.image, setup);
}

// ---- KyvSessionHostIf -----------------------------------------------------------------------

void FrameDebugSession::ResetDebugState() {
    parts_.bar.ResetDebugState();
}

// A project's start has just loaded the debug information that names its Wyx programs (the
// only call of a project session).
void FrameDebugSession::FillWyxProgramCombo() {
    if (live_ && live_->setup.kyv.projectMode && parts_.registerWyxPrograms)
        parts_.registerWyxPrograms();
    wyx_.Control().FillWyxProgramCombo();
}

void FrameDebugSession::ResetWyxCores() {
    wyx_.Control().ResetWyxCores();
}

void FrameDebugSession::UpdateWyxCoreStates() {
    wyx_.Control().UpdateWyxCoreStates();
}

void FrameDebugSession::ReadSynthesisSlot() {
    if (parts_.bar.Hooks().readSynthesisSlot)
        parts_.bar.Hooks().readSynthesisSlot();
}

void FrameDebugSession::ShowOutputAfterStart() {
    if (parts_.showOutputAfterStart)
        parts_.showOutputAfterStart();
}

void FrameDebugSession::EndSession() {
    // A start that fails is undone by Start Target itself; otherwise the end may be asked for
    // from inside one of the session's own calls, so it runs after.
    if (starting_ || !live_)
        return;
    parts_.timers.Post([this] {
        if (live_ && parts_.endSession)
            parts_.endSession();
    });
}

void FrameDebugSession::PostLoadProgram() {
    parts_.timers.Post([this] {
        if (!live_)
            return;
        parts_.bar.RunLinkCommand([this] { live_->kyv.LoadProgram(); });
        SyncBar();
        // The program now stands at its entry: the views mark it as after a step, a listing with
        // its own marker.
        ViewMarkersChanged();
    });
}

bool FrameDebugSession::InstrumentTrace(ProgramImage& image) {
    std::string message;
    const bool checked = CheckTraceImage(image, message);
    if (live_) {
        // A program with the driver stops for breakpoints set while it runs (the driver's own
        // stop request).
        KyvRunSetup run = live_->run.Setup();
        run.programHasTraceDriver = checked && parts_.traceDriverLoaded && parts_.traceDriverLoaded();
        live_->run.SetSetup(run);
    }
    if (checked)
        return true;
    if (!message.empty())
        parts_.prompt.MessageBox(message, "", PromptButtons::Ok, PromptIcon::Warning);
    return false;
}

void FrameDebugSession::StartTrace() {
    ResetTrace();
}

bool FrameDebugSession::LoadApplication() {
    if (!live_)
        return false;
    const bool loaded = live_->start.LoadApplication();
    FollowStartPosition();
    return loaded;
}

void FrameDebugSession::CheckFirmwareKeys() {
    if (!live_)
        return;
    live_->start.RunToMain();
    FollowStartPosition();
}

void FrameDebugSession::FollowStartPosition() {
    // A Kyv Reset loads and runs to main again: the views mark where the core stands now, not
    // the line of the last stop before the reset.
    const DebugSessionPosition& position = live_->start.Position();
    live_->source.SetCurrentPosition(position.currentFile, position.currentLine);
}

// ---- DebugSessionHostIf ---------------------------------------------------------------------

bool FrameDebugSession::InitTarget() {
    if (!live_ || !live_->kyv.InitTarget(true))
        return false;
    // The linked chip stands in its monitor, as after the stand-alone start: the application's
    // load and the trace's FIFO set-up work on a halted core.
    live_->access.SetRunState(ITargetAccess::RunStateHalted);
    return true;
}

void FrameDebugSession::SetApplicationLoaded(bool loaded) {
    if (live_)
        live_->kyv.SetProgramLoaded(loaded);
    parts_.bar.programLoaded = loaded;
}

void FrameDebugSession::MarkKyvStopped() {
    parts_.bar.SetRunState(DebugBarModel::Halted);
}

void FrameDebugSession::ResetStepState() {
    if (live_)
        live_->run.SetStepOutPossible(false);
    parts_.bar.stepOutPossible = false;
    // The core starts afresh: a selected frame means nothing any more.
    callStack_.Selection().Forget();
    callStack_.Clear();
}

void FrameDebugSession::SelectFunction(const std::string& name) {
    if (parts_.selectFunction)
        parts_.selectFunction(name);
}

bool FrameDebugSession::ShowExecutionLine(const std::string& file, int32_t line) {
    return views_.ShowExecutionLine(file, line);
}

void FrameDebugSession::RefreshKyvPosition() {
    parts_.bar.RefreshDisplay();
    views_.HideHoverTip();
}

bool FrameDebugSession::WarningSeen(const std::string& key) {
    return warningsSeen_.count(parts_.shell.Folders().projectFolder + key) != 0;
}

void FrameDebugSession::MarkWarningSeen(const std::string& key) {
    warningsSeen_.insert(parts_.shell.Folders().projectFolder + key);
}

bool FrameDebugSession::CheckTraceImage(ProgramImage& image, std::string& message) {
    return !parts_.checkTraceImage || parts_.checkTraceImage(image, message);
}

void FrameDebugSession::TraceTargetLoaded() {
    if (parts_.traceTargetLoaded)
        parts_.traceTargetLoaded();
}

void FrameDebugSession::ResetTrace() {
    if (parts_.resetTrace)
        parts_.resetTrace();
}

} // namespace qor
