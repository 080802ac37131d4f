// The shell's debugger service over the frame's debug session; see FrameDebuggerService.h.
#include "shell/frame/FrameDebuggerService.h"

#include "buildsys/MapFileReader.h"
#include "common/Paths.h"
#include "common/UnknownValue.h"
#include "debug/info/CStep.h"
#include "debug/link/MSComm.h"
#include "debug/session/KyvRunControl.h"
#include "debug/session/KyvSourceRunControl.h"
#include "debug/session/ModuleSignatures.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/RunState.h"
#include "debug/target/TargetAccess.h"
#include "debug/trace/QorTrace.h"
#include "debugviews/DebugBarModel.h"
#include "debugviews/SourceLocations.h"
#include "debugviews/WyxSlotLines.h"
#include "platform/Prompt.h"
#include "shell/buildpane/TraceStatementRows.h"
#include "shell/frame/FrameDebugSession.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {

// Answers the shell's queries about target, breakpoints, execution position and trace statements,
// and carries out its debugger commands. It keeps little of its own: Kyv breakpoints come from the
// frame's session, Wyx breakpoints and core slots from the debug bar's store, and source knowledge
// from the build pane's debug information. The session's objects exist only while one runs, so
// they are fetched again in each call and checked for null. Work on the link goes through the
// bar's RunLinkCommand. The constructor hooks this object into two session callbacks and the
// destructor unhooks it, so the session must outlive it.
FrameDebuggerService::FrameDebuggerService(FrameDebuggerServiceParts parts) : parts_(std::move(parts)) {
    parts_.session.Views().toggleWyxBreakpoint = [this](const BreakpointLocation& location) {
        ToggleWyxBreakpoint(location);
    };
    parts_.session.viewMarkersChanged = [this] { RefreshViewMarkers(); };
}

// Both callbacks capture this object. The session calls viewMarkersChanged again when it stops,
// its own destructor included, so a hook left in place would then run on a destroyed service.
FrameDebuggerService::~FrameDebuggerService() {
    parts_.session.Views().toggleWyxBreakpoint = nullptr;
    parts_.session.viewMarkersChanged = nullptr;
}

// With a session the chip family is read from the target access; without one it comes from the
// project, so the shell can still ask which chip is meant, and the link and run flags keep their
// defaults.
TargetState FrameDebuggerService::Target() const {
    TargetState state;
    if (TargetAccess* access = parts_.session.Access()) {
        state.connected = access->Link().Linked();
        state.halted = access->Halted();
        state.running = access->RunState() == static_cast<int>(RunState::Running);
        state.chipId = access->FamilyId();
    } else if (parts_.projectChipFamily) {
        state.chipId = parts_.projectChipFamily();
    }
    return state;
}

bool FrameDebuggerService::SelectComPort(int& com, bool& legacyLinkSpeed) {
    return parts_.selectComPort && parts_.selectComPort(com, legacyLinkSpeed);
}

void FrameDebuggerService::RunTrapConfiguration() {
    if (!parts_.trapConfiguration)
        return;
    // The access may be null here: the configuration also opens without a session, and its handler
    // has to cope with the null pointer.
    TargetAccess* access = parts_.session.Access();
    // The traps go to the chip over the link: no poll may come in between.
    parts_.bar.RunLinkCommand([&] { parts_.trapConfiguration(access); });
}

// Unlike the trap configuration this needs a live target with a halted core; otherwise the command
// does nothing and shows no message.
void FrameDebuggerService::RunVerifyFirmware() {
    TargetAccess* access = parts_.session.Access();
    if (!parts_.verifyFirmware || !access || !access->Halted())
        return;
    parts_.bar.RunLinkCommand([&] { parts_.verifyFirmware(*access, parts_.debug.Map()); });
}

void FrameDebuggerService::LoadDebugFile() {
    const std::optional<DebugFileLocation> location = parts_.debugFiles ? parts_.debugFiles() : std::nullopt;
    if (!location)
        return;
    // A project that was never built has no map and no debug file yet: nothing is wrong, and
    // the next build or session start reads them. A build that left them unreadable is named.
    std::error_code ignored;
    // The status text appears only when the load failed although a map file exists for the image.
    // The error code overload keeps exists() from throwing on a bad path, which then counts as no
    // map file.
    if (!parts_.debug.LoadDebugFile(*location) &&
        std::filesystem::exists(PathToFileSystem(MapFilePathFor(location->imagePath)), ignored))
        parts_.prompt.SetStatusText(parts_.debug.LastError());
    // This runs after a failed load too, so the store and the markers follow whatever the debug
    // information holds now.
    RegisterWyxPrograms();
    RefreshViewMarkers();
}

// The discard comes first, because the registration and the marker refresh that follow read the
// debug information. The empty file and line -1 make KyvExecution report no source position.
void FrameDebuggerService::DiscardDebugInfo() {
    parts_.debug.DiscardDebugInfo();
    if (KyvSourceRunControl* source = parts_.session.SourceRun())
        source->SetCurrentPosition({}, -1);
    RegisterWyxPrograms();
    RefreshViewMarkers();
}

void FrameDebuggerService::RegisterWyxPrograms() {
    // A project's programs are those of its linked image, which its debug information names; the
    // symbol directory holds the stand-alone program's.
    if (parts_.debugFiles && parts_.debugFiles())
        CheckDebugInfoSignatures(parts_.debug.Info(), parts_.bar.Store(), parts_.prompt, parts_.session,
                                 parts_.wyxLocations);
    else if (parts_.directory)
        CheckModuleSignatures(*parts_.directory, parts_.bar.Store(), parts_.prompt, parts_.session,
                              parts_.wyxLocations);
    else
        return;
    // Reached only when one of the two checks ran; with neither a project nor a directory the
    // listener hears nothing.
    if (parts_.wyxProgramsRegistered)
        parts_.wyxProgramsRegistered();
}

void FrameDebuggerService::RestoreBreakpointMarkers() {
    if (parts_.placeBreakpointMarkers)
        parts_.placeBreakpointMarkers();
}

void FrameDebuggerService::RefreshViewMarkers() {
    RestoreBreakpointMarkers();
    if (parts_.refreshDebugMarkers)
        parts_.refreshDebugMarkers();
}

// ---- Trace statements -----------------------------------------------------------------------

int FrameDebuggerService::TraceStatementCount() const {
    // Without a trace object there are no statements. The queries below answer in the same way:
    // group -1 and not enabled.
    return trace_ ? trace_->Statements().Count() : 0;
}

int FrameDebuggerService::TraceStatementGroup(int index) const {
    return trace_ ? TraceStatementGroupOf(trace_->Statements(), index) : -1;
}

bool FrameDebuggerService::TraceStatementEnabled(int index) const {
    const TraceStatement* statement = trace_ ? trace_->Statements().Find(index) : nullptr;
    return statement && statement->enabled != 0;
}

void FrameDebuggerService::SetTraceStatementEnabled(int index, bool enabled) {
    if (trace_)
        trace_->SetEntryEnabled(index, enabled);
}

void FrameDebuggerService::GoToTraceStatementSource(int index) {
    const TraceStatement* statement = trace_ ? trace_->Statements().Find(index) : nullptr;
    if (!statement || !parts_.showSourceLine)
        return;
    // A statement's file may be relative to the folder of the traced program's project, so it is
    // made absolute before the editor is asked to show it.
    parts_.showSourceLine(PathMakeAbsolute(trace_->Program().projectFolder, statement->file), statement->line);
}

// ---- What the views mark --------------------------------------------------------------------

std::vector<KyvBreakpointMark> FrameDebuggerService::KyvBreakpoints() const {
    // The list is the target's during a session and the kept one between sessions, so the marks
    // stay visible in both. The address serves as the key by which MoveKyvBreakpoint and
    // RemoveKyvBreakpoint find the breakpoint again.
    std::vector<KyvBreakpointMark> marks;
    for (const TargetBreakpoint& breakpoint : parts_.session.Breakpoints().Items()) {
        KyvBreakpointMark mark;
        mark.key = breakpoint.address;
        mark.file = breakpoint.sourceFile;
        mark.sourceLine = breakpoint.sourceLine;
        mark.listingLine = breakpoint.listingLine;
        marks.push_back(std::move(mark));
    }
    return marks;
}

std::vector<WyxBreakpointMark> FrameDebuggerService::WyxBreakpoints() const {
    std::vector<WyxBreakpointMark> marks;
    for (const auto& program : parts_.bar.Store().Programs()) {
        for (const wyx::WyxBreakpoint& breakpoint : program->Breakpoints()) {
            // Each program has its own breakpoint list, so the address alone does not identify a
            // mark; the program's name goes with it.
            WyxBreakpointMark mark;
            mark.program = program->Name();
            mark.key = breakpoint.address;
            mark.file = breakpoint.files.First();
            mark.sourceLine = KnownLine(breakpoint.sourceLine);
            mark.listingLine = KnownLine(breakpoint.listingLine);
            marks.push_back(std::move(mark));
        }
    }
    return marks;
}

WyxCoreSlots FrameDebuggerService::WyxCores() const {
    WyxCoreSlots slots;
    const wyx::WyxBreakpointStore& store = parts_.bar.Store();
    for (int i = 0; i < WyxCoreSlotCount; ++i) {
        const wyx::WyxCoreSlot& core = store.Slot(i);
        WyxCoreSlot& slot = slots[static_cast<size_t>(i)];
        slot.state = core.State();
        // A core without a program keeps an empty program name in its slot, yet its state and
        // lines are still filled in.
        if (core.Program())
            slot.program = core.Program()->Name();
        slot.sourceFile = core.registers.sourceFile;
        slot.sourceLine = KnownLine(core.registers.sourceLine);
        slot.listingLine = EditorLineOfListing(core.registers.listingLine);
    }
    return slots;
}

int FrameDebuggerService::SelectedWyxCore() const {
    return parts_.bar.SelectedWyxCore();
}

KyvExecutionPosition FrameDebuggerService::KyvExecution() {
    KyvExecutionPosition position;
    TargetAccess* access = parts_.session.Access();
    KyvRunControl* run = parts_.session.Run();
    // A running core has no position to show, so the default one is returned, as it is without a
    // session.
    if (!access || !run || !access->Halted())
        return position;
    if (!run->Setup().projectMode) {
        // The stand-alone program's position is a line of its own listing.
        position.file = run->PositionFile();
        position.line = run->PositionLine();
        position.listingLine = run->PositionLineIndex();
    } else {
        if (const KyvSourceRunControl* source = parts_.session.SourceRun()) {
            position.file = source->CurrentFile();
            position.line = source->CurrentLine();
        }
        // In project mode the listing line comes from the instruction pointer, not from the source
        // position, so the listing can be marked even where no source line is known. An unreadable
        // pointer leaves the default.
        const uint32_t ip = access->GetCoreRegister(CoreRegister::IP);
        if (ip != UnknownValue)
            position.listingLine =
                EditorLineOfListing(parts_.listing.ListingLineOfAddress(static_cast<int32_t>(ip), {}));
    }
    if (position.file.empty() || position.line < 0) {
        position.file.clear();
        position.line = -1;
    }
    if (position.listingLine < 0)
        position.listingLine = -1;
    return position;
}

bool FrameDebuggerService::DebugInfoKnowsFile(const std::string& path) const {
    return parts_.debug.Info().FindFile(path) != nullptr;
}

std::vector<std::string> FrameDebuggerService::WyxProgramsOfFile(const std::string& path) const {
    std::vector<std::string> programs;
    const DebugInfo::SourceFile* file = parts_.debug.Info().FindFile(path);
    if (!file)
        return programs;
    for (const auto& scope : file->scopes) {
        const dbginfo::Function* owner = scope->owner;
        if (!owner || !owner->wyxProgram || !owner->name)
            continue;
        // Several scopes can belong to one program. Owners A, B, A give the list A, B, in order of
        // first appearance.
        if (std::find(programs.begin(), programs.end(), owner->name) == programs.end())
            programs.emplace_back(owner->name);
    }
    return programs;
}

// ---- Breakpoints ----------------------------------------------------------------------------

void FrameDebuggerService::ToggleBreakpointAt(const std::string& path, int line, bool listing) {
    if (!parts_.locations)
        return;
    BreakpointLocation location;
    location.options = LocationOption::LetUserChoose | LocationOption::PreferSelectedWyx;
    // A place that does not resolve changes nothing, so the markers are not refreshed either.
    if (!parts_.locations->ResolveSourceLocation(location, path, line, listing))
        return;
    DebugBarModel& bar = parts_.bar;
    if (KyvRunControl* run = parts_.session.Run()) {
        // As the bar's own toggle: a running core takes a new breakpoint only where it can be
        // stopped for it.
        if (bar.GetRunState() <= DebugBarModel::Running && !run->LiveArm() &&
            bar.ChipFamily() != DebugBarModel::FamilyCxxx)
            return;
        bar.RunLinkCommand([&] { run->ToggleBreakpoint(location); });
    } else if (location.isWyx) {
        ToggleWyxBreakpoint(location);
    } else {
        // Without a session nothing is written to a chip: the breakpoint goes to the session's
        // kept list, which the next start hands to its target.
        ToggleKyvBreakpointOutsideSession(location);
    }
    RefreshViewMarkers();
}

void FrameDebuggerService::ToggleKyvBreakpointOutsideSession(const BreakpointLocation& location) {
    if (location.line < 0)
        return;
    TargetBreakpointList& breakpoints = parts_.session.Breakpoints();
    if (TargetBreakpoint* existing = breakpoints.Find(location.address)) {
        breakpoints.Erase(existing);
        return;
    }
    // The list may return null instead of a new entry; the listing line is added only to a real
    // one.
    if (TargetBreakpoint* added = breakpoints.AddSource(location.address, location.fileName, location.line))
        added->listingLine = location.lineIndex;
}

// Also called through the views' hook set in the constructor. A location without a file name
// passes an empty file list, and the breakpoint is then known by program, address and lines.
void FrameDebuggerService::ToggleWyxBreakpoint(const BreakpointLocation& location) {
    wyx::StringList files;
    if (!location.fileName.empty())
        files.Append(location.fileName);
    parts_.bar.Store().ToggleBreakpoint(location.moduleName, files, location.address, location.line,
                                        location.lineIndex);
}

void FrameDebuggerService::MoveKyvBreakpoint(int key, int line, bool listing) {
    TargetBreakpoint* breakpoint = parts_.session.Breakpoints().Find(key);
    if (!breakpoint)
        return;
    (listing ? breakpoint->listingLine : breakpoint->sourceLine) = line;
}

void FrameDebuggerService::RemoveKyvBreakpoint(int key) {
    if (TargetAccess* access = parts_.session.Access()) {
        // The target gets its word back while the core is halted; a running core keeps the
        // breakpoint (the target access refuses).
        if (TargetBreakpoint* breakpoint = access->FindBreakpoint(key))
            parts_.bar.RunLinkCommand([&] { access->RemoveBreakpoint(breakpoint, access->Halted()); });
        // During a session the target's list is the one in force, so the code below, for the kept
        // list, must not run, even when the key was not found.
        return;
    }
    TargetBreakpointList& breakpoints = parts_.session.Breakpoints();
    if (TargetBreakpoint* breakpoint = breakpoints.Find(key))
        breakpoints.Erase(breakpoint);
}

} // namespace qor
