/*
 * Drives a debugged Kyv core over the link: starts it, waits or polls for its stop, and steps it
 * by computing the next address, planting a temporary stop there and letting the core run into it.
 * Each step goes from StepKyv through RunKyvUntil and RunKyvAndWait to the stream decoder, and Go
 * starts the core without waiting and leaves the stop to PollKyvBreak. The run state and register
 * cache live in the target access, so the cache must be reset after a stop before the IP is read
 * again. Whatever a run changed in the target is queued as repairs, which are written only once
 * the core is known to be halted.
 */
#include "debug/session/KyvRunControl.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "common/Numbers.h"
#include "debug/target/TargetAccess.h"
#include "platform/Prompt.h"

namespace qor {
namespace {

// The states are plain integers because the guards below compare them by order, as in RunState() <
// Halted. Renumbering RunState would change which commands are accepted.
constexpr int Idle = static_cast<int>(RunState::Idle);
constexpr int StepFailed = static_cast<int>(RunState::StepFailed);
constexpr int Running = static_cast<int>(RunState::Running);
constexpr int Halted = static_cast<int>(RunState::Halted);
// Chips from this id on stream timed trace bytes while the core runs.
constexpr int32_t FirstTimedChip = 0xAFFF;
// Keeps the low 19 bits of the recorded trap address before it is compared with the IP; 0x80500
// compares as 0x500.
constexpr uint32_t TrapAddressMask = 0x7FFFF;

void Tell(PromptIf& prompt, std::string_view text) {
    prompt.MessageBox(text, "", PromptButtons::Ok, PromptIcon::None);
}

} // namespace

// The decoder is built on source_, so source_ must stay declared before decoder_ in the class.
// Bytes the decoder passes on as trace go straight to the views with their time stamp.
KyvRunControl::KyvRunControl(TargetAccess& access, PromptIf& prompt, const ClockIf& clock, KyvRunViewsIf& views)
    : access_(access), prompt_(prompt), clock_(clock), views_(views), source_(access.Link()),
      decoder_(source_, clock, [this](uint8_t byte, double stamp) { views_.PutTraceByte(byte, stamp); }) {}

MSComm& KyvRunControl::Link() {
    return access_.Link();
}

int KyvRunControl::RunState() const {
    return access_.RunState();
}

// Falls back to the generic class until a setup names a chip, so callers can use the reference
// without a null check.
const CpuClass& KyvRunControl::Chip() const {
    return setup_.chip ? *setup_.chip : CpuClass::Generic();
}

bool KyvRunControl::Qorc() const {
    return access_.FamilyId() == FamilyCodeCxxx;
}

uint32_t KyvRunControl::Ip() {
    return access_.GetCoreRegister(CoreRegister::IP);
}

// Where the monitor picks up the address to run from. Outside cache mode it is the word just below
// the stack pointer: with SP at 0x8200 the slot is 0x81FF. An unreadable SP gives no slot, and
// callers then refuse to start the core.
std::optional<uint16_t> KyvRunControl::ReturnSlot() {
    if (access_.CacheMode())
        return CacheReturnSlot;
    const uint32_t sp = access_.GetCoreRegister(CoreRegister::SP);
    if (sp == UnknownValue)
        return std::nullopt;
    return static_cast<uint16_t>(sp - 1);
}

// The flow object is built anew for each question, so it sees the current chip and runtime
// addresses and carries no read failure over from an earlier one.
uint32_t KyvRunControl::NextKyvAddress(uint16_t opcode, uint32_t address, bool over) {
    KyvFlow flow(access_, Chip(), setup_.runtime);
    return flow.NextKyvAddress(opcode, address, over);
}

void KyvRunControl::UnexpectedBreak(uint32_t address) {
    Tell(prompt_, "Kyv: Unexpected break at address: " + HexMinWidth(address, 4) + "\nPlease Reset");
}

// ---- Running --------------------------------------------------------------------------------

bool KyvRunControl::StartRunning(MSComm& link) {
    // Requests belong to the run that is ending, so both flags drop before the start, even when
    // the start then fails. A pause or stop request must therefore be sent after this call, not
    // before it.
    stopRequested_ = false;
    pauseRequested_ = false;
    if (!link.Commands().GoRun())
        return false;
    access_.SetRunState(Running);
    // The comparison is strict: chip id 0xAFFF gets no run timer, 0xB000 does. Output is flushed
    // first so that the timer starts after the go command has left.
    if (Chip().chipId > FirstTimedChip) {
        link.Transport().FlushOutput();
        link.Transport().StartRunTimer();
    }
    views_.StartPollTimer();
    return true;
}

bool KyvRunControl::RunKyv(bool setRunBit) {
    views_.ClearIpMarkers();
    MSComm& link = Link();
    // The run bit is added to the register's present value, so 0x0010 is written back as 0x0012. A
    // value above 0xFFFF means the read failed; the write is then skipped and the core is started
    // all the same.
    if (setRunBit && Qorc()) {
        const uint32_t control = link.ReadIo(RunControlIo);
        if (control <= 0xFFFF)
            link.WriteIo(RunControlIo, static_cast<uint16_t>(control | RunOnBit));
    }
    return StartRunning(link);
}

bool KyvRunControl::RunKyvFrom(uint32_t address) {
    const std::optional<uint16_t> slot = ReturnSlot();
    // The slot must hold the address before the go command, and the short-circuit keeps that
    // order: if the slot is unknown or its write fails, the core is not started and the poll is
    // not armed.
    if (!slot || !Link().WriteIram(*slot, address) || !RunKyv(false))
        return false;
    pollArmed_ = true;
    return true;
}

// The blocking counterpart of RunKyvFrom: it does not return until the decoder reports a stop, a
// timeout or the user's abort. False may mean that the core never started or that it is still
// running; the run state tells the two apart.
bool KyvRunControl::RunKyvAndWait(uint32_t from) {
    views_.ClearIpMarkers();
    const std::optional<uint16_t> slot = ReturnSlot();
    MSComm& link = Link();
    if (!slot || !link.WriteIram(*slot, from))
        return false;
    return StartRunning(link) && WaitKyvBreakOrAbort();
}

// Common end of a waited and a polled run. The register cache still holds values from before the
// run, so without the reset the next IP read would give the old position.
bool KyvRunControl::Stopped() {
    Link().Transport().StopRunTimer(decoder_.StopStamp());
    access_.SetRunState(Halted);
    access_.ResetRegisterCache(registerBank_);
    return true;
}

// A timeout leaves the state at Running, while an abort has already set it to Idle in
// CheckUserAbort. RunKyvUntil relies on this to decide whether it may write to the core.
bool KyvRunControl::WaitKyvBreakOrAbort() {
    switch (decoder_.WaitKyvBreakOrAbort([this] { return CheckUserAbort(false); }, runWaitMs_)) {
    case BreakStreamDecoder::Wait::Stopped:
        return Stopped();
    case BreakStreamDecoder::Wait::TimedOut:
    case BreakStreamDecoder::Wait::Aborted:
        break;
    }
    return false;
}

bool KyvRunControl::CheckUserAbort(bool quiet) {
    // The order matters: while the poll is active the key is not even queried.
    if (inPoll_ || !views_.EscapePressed())
        return false;
    access_.SetRunState(Idle);
    if (!quiet)
        Tell(prompt_, "Stopped by user\nPlease Reset");
    return true;
}

// Plants a stop at `to`, starts at `from` and waits. `hitBreakpoint` is settled before the run and
// says only that the user has a breakpoint at `to`; it is meaningful only when the function
// returns true. Each change to the target gets an undo entry, so a failure halfway can still be
// put back.
bool KyvRunControl::RunKyvUntil(uint32_t from, uint32_t to, bool& hitBreakpoint) {
    TargetBreakpoint* toBreakpoint = access_.FindBreakpoint(static_cast<int32_t>(to));
    TargetBreakpoint* fromBreakpoint = access_.FindBreakpoint(static_cast<int32_t>(from));
    hitBreakpoint = toBreakpoint != nullptr;
    MSComm& link = Link();
    // What has to be put back once the core stopped, in order.
    std::vector<Repair> undo;
    if (access_.CacheMode()) {
        const uint32_t enables = link.ReadIo(HardwareBreakEnableIo);
        // Hardware breaks are switched off for the run only if the read succeeded and one of the
        // low four bits is set. A register reading 0x0003 is written as 0 now and as 0x00F3
        // afterwards.
        const bool enabled = enables <= 0xFFFF && (enables & 0xF) != 0;
        if (enabled) {
            if (!link.WriteIo(HardwareBreakEnableIo, 0))
                return false;
            undo.push_back({Repair::Kind::Io, HardwareBreakEnableIo, static_cast<uint16_t>((enables & 0xFFFF) | 0xF0)});
        }
        registerBank_ = false;
        // The tag entry goes in front, so the tags are restored before the hardware breaks are
        // enabled again. It is queued before the cache breakpoint is set, so that a failed attempt
        // is cleaned up too.
        undo.insert(undo.begin(), {Repair::Kind::CacheTags, to, 0});
        if (!access_.SetCacheBreakpoint(to)) {
            Remember(std::move(undo), true);
            return false;
        }
    } else {
        // A user breakpoint at `to` needs no temporary trap, and its word must not be queued for
        // restoring, or the breakpoint would vanish after the step.
        if (!toBreakpoint) {
            const uint32_t saved = link.ReadXtMemAt(to);
            if (saved == UnknownValue)
                return false;
            // A trap word with no breakpoint behind it is reported and gets no undo entry: the
            // word it replaced is not known here, and restoring the saved value would only write
            // the trap again.
            if (saved == TargetBreakpoint::TrapWord)
                UnexpectedBreak(to);
            else
                undo.push_back({Repair::Kind::Word, to, static_cast<uint16_t>(saved)});
            if (!link.WriteWord(to, TargetBreakpoint::TrapWord)) {
                Remember(std::move(undo), true);
                return false;
            }
        }
        // The start address holds a planted trap that would stop the core at once. The real word
        // goes in for this run, and the undo entry puts the trap back so the breakpoint survives.
        if (fromBreakpoint && fromBreakpoint->slot == 0 && fromBreakpoint->savedWord != TargetBreakpoint::None) {
            undo.push_back({Repair::Kind::Word, from, TargetBreakpoint::TrapWord});
            if (!link.WriteWord(from, static_cast<uint16_t>(fromBreakpoint->savedWord))) {
                Remember(std::move(undo), true);
                return false;
            }
        }
    }
    if (!RunKyvAndWait(from)) {
        // A core that may still run takes no writes: what it left is put back at its next stop.
        Remember(std::move(undo), RunState() >= Halted);
        return false;
    }
    Remember(std::move(undo), true);
    return true;
}

bool KyvRunControl::RunKyvToAddress(uint32_t address) {
    const uint32_t ip = Ip();
    if (ip == UnknownValue)
        return false;
    // Already there counts as success without running; a trap planted at the current instruction
    // would stop the core before it had moved.
    if (ip == address)
        return true;
    bool hit = false;
    if (!RunKyvUntil(ip, address, hit))
        return false;
    RefreshAfterStep(false);
    return true;
}

// The cache is reset before UpdateKyvPosition because that reads the IP. The line is marked last,
// since the mark uses the position just found.
void KyvRunControl::RefreshAfterStep(bool skipRedraw) {
    views_.RefreshViewsAfterStop();
    access_.ResetRegisterCache(registerBank_);
    UpdateKyvPosition(skipRedraw);
    if (RunState() >= Halted)
        MarkCurrentLine(false);
}

// ---- Temporary stops left behind ------------------------------------------------------------

bool KyvRunControl::TryRepair(const Repair& repair) {
    MSComm& link = Link();
    switch (repair.kind) {
    case Repair::Kind::Word:
        return link.WriteWord(repair.address, repair.value);
    case Repair::Kind::CacheTags:
        // The tag words are written whatever the link says: the check is the read-back below.
        access_.RestoreCacheTags(repair.address);
        // A lost link counts as not repaired, so the entry stays queued for a later attempt.
        return link.Linked();
    case Repair::Kind::Io:
        return link.WriteIo(static_cast<uint8_t>(repair.address), repair.value);
    }
    return false;
}

// Entries are tried at once when the core is halted, otherwise they are all queued untouched. If
// anything is left on a halted core, the whole queue, older entries included, is tried again, and
// only what fails then is reported to the user.
void KyvRunControl::Remember(std::vector<Repair> repairs, bool coreHalted) {
    for (const Repair& repair : repairs) {
        if (!coreHalted || !TryRepair(repair))
            repairs_.push_back(repair);
    }
    if (coreHalted && !repairs_.empty())
        RepairTemporaryStops(true);
}

bool KyvRunControl::RepairTemporaryStops(bool tell) {
    if (repairs_.empty())
        return true;
    // Failed entries are collected in their old order and replace the queue, so a repair that
    // succeeded is not written again later. The message names only the first address left.
    std::vector<Repair> left;
    for (const Repair& repair : repairs_) {
        if (!TryRepair(repair))
            left.push_back(repair);
    }
    repairs_ = std::move(left);
    if (!repairs_.empty() && tell)
        Tell(prompt_, "Kyv: Could not restore the code at address: " + HexMinWidth(repairs_.front().address, 4) +
                          "\nPlease Reset");
    return repairs_.empty();
}

// ---- Stepping -------------------------------------------------------------------------------

int32_t KyvRunControl::SourceOf(uint32_t address, std::string& file, int32_t& line) const {
    // The outputs are cleared first so that an unknown address or a missing symbol directory gives
    // an empty file and line -1, not the caller's old values.
    file.clear();
    line = -1;
    if (!setup_.symbols || address == UnknownValue)
        return -1;
    return setup_.symbols->FindSourceOfAddress(static_cast<int32_t>(address), file, line, "");
}

bool KyvRunControl::StepKyv(bool over, bool refreshFlag, bool lineMode) {
    views_.ClearIpMarkers();
    if (setup_.projectMode) {
        if (!project_)
            return false;
        views_.ShowStatus("Target Kyv running...");
        const bool stepped = project_->KyvStepLine(over);
        views_.ShowStatus("Ready");
        return stepped;
    }
    const bool listing = views_.ActiveViewIsListing();
    // Without the program's lines there is no line to stay in: one instruction is one step.
    if (!setup_.symbols)
        lineMode = false;
    uint32_t ip = Ip();
    if (ip == UnknownValue)
        return false;
    std::string startFile;
    int32_t startLine = -1;
    const int32_t startIndex = SourceOf(ip, startFile, startLine);
    for (int round = 0;; ++round) {
        if (round == MaxLineStepInstructions)
            return false;
        const TargetBreakpoint* breakpoint = access_.FindBreakpoint(static_cast<int32_t>(ip));
        // At a breakpoint, memory holds the trap word, so the flow must be computed from the saved
        // word; decoding the trap would give a wrong next address.
        const uint32_t word = breakpoint && breakpoint->savedWord != TargetBreakpoint::None
                                  ? static_cast<uint32_t>(breakpoint->savedWord)
                                  : access_.ReadMemoryWord(ip);
        if (word == UnknownValue)
            return false;
        const uint32_t next = NextKyvAddress(static_cast<uint16_t>(word), ip, over);
        if (next == UnknownValue)
            return false;
        // An instruction that jumps to itself would have the temporary trap planted on itself. The
        // answer is true because the target is unharmed, so callers do not put it in the failed
        // state.
        if (next == ip) {
            Tell(prompt_, "Cannot Step/Run on Jump $ statement");
            stepOut_ = false;
            return true;
        }
        std::string nextFile;
        int32_t nextLine = -1;
        const int32_t nextIndex = SourceOf(next, nextFile, nextLine);
        const bool nextHasLine = nextIndex >= 0 && nextLine >= 0;
        // Compared with the line where the step began, not with the previous instruction's line,
        // so passing through code without a line does not end the step.
        const bool sameLine = nextFile == startFile && nextLine == startLine;
        if (nextHasLine && !listing && sameLine && !over && lineMode) {
            // A step into that stays inside the line: show the instructions in the listing.
            stepOut_ = true;
            views_.ToggleSourceListing(startIndex);
            views_.ShowStatus("Ready");
            return true;
        }
        views_.ShowStatus("Target Kyv running...");
        bool hit = false;
        if (!RunKyvUntil(ip, next, hit))
            return false;
        if (!lineMode)
            break;
        if (!listing) {
            if (nextHasLine && !sameLine)
                break;
            // The core has moved but the step goes on: the cache must be dropped here, or the next
            // round would start again from the old IP.
            views_.RefreshViewsAfterStop();
            access_.ResetRegisterCache(registerBank_);
            UpdateKyvPosition(true);
            // A user breakpoint inside the line ends the step early, even though the line has not
            // been left.
            if (hit) {
                views_.ToggleSourceListing(positionIndex_);
                break;
            }
            ip = Ip();
            if (ip == UnknownValue)
                return false;
            continue;
        }
        std::string nowFile;
        int32_t nowLine = -1;
        const int32_t nowIndex = SourceOf(next, nowFile, nowLine);
        // Leaving the starting line, or reaching code without a line, ends the stay in the listing
        // that an earlier step into began, so stepping out is no longer offered.
        if (!(nowFile == startFile && nowLine == startLine) && stepOut_) {
            stepOut_ = false;
            if (over)
                views_.ToggleSourceListing(nowIndex);
        } else if (nowLine < 0) {
            stepOut_ = false;
            views_.ToggleSourceListing(nowIndex);
        }
        break;
    }
    RefreshAfterStep(refreshFlag);
    views_.ShowStatus("Ready");
    return true;
}

void KyvRunControl::StepCommand(bool over) {
    if (RunState() < Halted)
        return;
    // StepKyv only returns false; telling the user and recording the failed state is left to its
    // callers, here and in OnKyvStepOut and OnGo.
    if (!StepKyv(over, false, true)) {
        Tell(prompt_, "Step failed");
        access_.SetRunState(StepFailed);
        views_.RefreshDisplay();
    }
}

bool KyvRunControl::OnKyvStepOut() {
    if (setup_.projectMode || RunState() < Halted || !stepOut_)
        return false;
    views_.ClearIpMarkers();
    stepOut_ = false;
    // The view is switched before the step because StepKyv asks for the active view once at its
    // start and chooses between line and instruction stepping by it.
    views_.ToggleSourceListing(positionIndex_);
    if (StepKyv(true, false, true))
        return true;
    Tell(prompt_, "Step failed");
    access_.SetRunState(StepFailed);
    views_.RefreshDisplay();
    return false;
}

void KyvRunControl::OnKyvRunToCursor(bool listing, const std::string& path, int32_t line) {
    if (!setup_.symbols || RunState() < Halted)
        return;
    // In the listing, `line` is already a directory index; in a source file it has to be looked
    // up. A line without code, or one flagged as wyx, is silently ignored.
    int32_t index = listing ? line : setup_.symbols->LineIndexOf(path, line, false);
    if (index < 0)
        return;
    bool wyx = false;
    const int32_t address = setup_.symbols->AddressAtLine(index, wyx);
    if (address >= 0 && !wyx)
        RunKyvToAddress(static_cast<uint32_t>(address));
}

void KyvRunControl::OnGo() {
    if (RunState() < Halted)
        return;
    if (setup_.projectMode) {
        if (project_)
            project_->KyvGo();
        return;
    }
    if (access_.CountBreakpoints(std::nullopt) == 0 &&
        prompt_.MessageBox("No Breakpoint. Continue?", "", PromptButtons::YesNo, PromptIcon::Question) != PromptYes)
        return;
    uint32_t ip = Ip();
    if (ip == UnknownValue)
        return;
    if (access_.FindBreakpoint(static_cast<int32_t>(ip))) {
        // Off the breakpoint first: its trap word would stop the core at once.
        if (!StepKyv(false, false, false)) {
            Tell(prompt_, "Step failed");
            access_.SetRunState(StepFailed);
            views_.RefreshDisplay();
            return;
        }
        const uint32_t stepped = Ip();
        // StepKyv also succeeds without moving when the instruction jumps to itself; going on from
        // there would run straight into the breakpoint again.
        if (stepped == ip || stepped == UnknownValue)
            return;
        // The step may land on another breakpoint. With breakpoints at 0x500 and 0x501 and the IP
        // at 0x500, Go ends at 0x501 as a normal stop, since running on would skip it or trap at
        // once.
        if (access_.FindBreakpoint(static_cast<int32_t>(stepped))) {
            views_.RefreshViewsAfterStop();
            access_.ResetRegisterCache(registerBank_);
            views_.RefreshDisplay();
            return;
        }
        ip = stepped;
    }
    views_.ShowStatus("Target Kyv running...");
    if (!RunKyvFrom(ip))
        return;
    views_.RefreshDisplay();
    liveArm_ = setup_.programHasTraceDriver;
}

void KyvRunControl::OnKyvPause() {
    if (RunState() > Running || !Qorc())
        return;
    Link().Protocol().SendCommand(PauseCommand, false, true);
    Link().Transport().FlushOutput();
    // HandleUnexpectedStop uses this flag to accept a stop at an address with no breakpoint; the
    // next start clears it.
    pauseRequested_ = true;
}

// ---- The poll's stops -----------------------------------------------------------------------

bool KyvRunControl::PollKyvBreak() {
    if (RunState() != Running || !decoder_.WaitKyvBreak())
        return false;
    // Stopped must come first: it marks the core halted and drops stale registers, and only a
    // halted core takes the repairs queued by a run that timed out.
    Stopped();
    RepairTemporaryStops(true);
    return true;
}

void KyvRunControl::ArmKyvBreakpointsAfterBreak() {
    if (access_.ArmBreakpoints(true))
        liveArm_ = true;
}

// Decides whether a stop was only the one requested for arming breakpoints, and if so lets the
// core run on. True means the caller need not treat it as a stop for the user.
bool KyvRunControl::ResumeAfterTrap() {
    if (Qorc() && stopRequested_) {
        pollArmed_ = true;
        RunKyv(true);
        stopRequested_ = false;
        return true;
    }
    if (!stopRequested_ || !(setup_.traceConfigured || setup_.programHasTraceDriver))
        return false;
    access_.ResetRegisterCache(registerBank_);
    const uint32_t ip = Ip();
    const KyvRuntimeAddresses& runtime = setup_.runtime;
    if (ip == UnknownValue || runtime.excludedStart == UnknownValue || runtime.excludedEnd == UnknownValue)
        return false;
    // Stopped inside the trace driver: the request was for the breakpoints, not for the user.
    if (ip >= runtime.excludedStart + 2 && ip < runtime.excludedEnd - 2) {
        pollArmed_ = true;
        RunKyv(setup_.projectMode);
        stopRequested_ = false;
        return true;
    }
    return false;
}

bool KyvRunControl::HandleUnexpectedStop() {
    const uint32_t ip = Ip();
    if (ip == UnknownValue || access_.FindBreakpoint(static_cast<int32_t>(ip)))
        return false;
    if (Qorc()) {
        MSComm& link = Link();
        const uint32_t code = link.ReadIram(TrapRecordCode) & 0xFFFF;
        // The record counts only if its address matches the IP, so one left from an earlier trap
        // is not applied to this stop.
        if ((code == TrapRecordBreak || code == TrapRecordQuietBreak) &&
            (link.ReadIram(TrapRecordAddress) & TrapAddressMask) == ip) {
            const uint32_t word = link.ReadIram(TrapRecordWord);
            if (word != UnknownValue)
                link.WriteWord(ip, static_cast<uint16_t>(word));
            // Marking the record as handled keeps a later stop at the same address from taking it
            // for a new trap and writing the old word again.
            link.WriteIram(TrapRecordCode, TrapRecordHandled);
            pauseRequested_ = false;
            return code == TrapRecordQuietBreak;
        }
    }
    // The monitor leaves no record for a pause: the core stopped where it happened to be.
    if (pauseRequested_) {
        pauseRequested_ = false;
        return false;
    }
    UnexpectedBreak(ip);
    return false;
}

// Asks a running core to stop so that pending breakpoints can be written. For interface kinds
// outside both branches nothing is sent and no flag is set.
void KyvRunControl::RequestStopForBreakpoints() {
    MSComm& link = Link();
    const int kind = link.InterfaceKind();
    if (kind == MSComm::InterfaceModemLines) {
        // The modem-line board's receive stops by itself at the stop signal.
        stopRequested_ = true;
    } else if (kind >= MSComm::InterfaceLegacySerial && kind <= MSComm::LastInterfaceKind) {
        stopRequested_ = true;
        link.Transport().SendByte(StopRequestByte);
    }
}

// ---- Breakpoints ----------------------------------------------------------------------------

bool KyvRunControl::ToggleBreakpoint(const SourceLocation& location) {
    if (location.line < 0)
        return false;
    if (location.isWyx) {
        views_.StartPollTimer();
        views_.ToggleWyxBreakpoint(location);
        return true;
    }
    const int state = RunState();
    if (TargetBreakpoint* existing = access_.FindBreakpoint(location.address)) {
        // A running core cannot take its word back, and a live-armed one may be about to stop
        // on it: only a halted, unarmed or sessionless target loses the breakpoint.
        if (state < StepFailed || (state >= Halted && !liveArm_)) {
            // The marker goes first because it needs the breakpoint entry, which must not be used
            // after its removal.
            views_.UnmarkBreakpoint(*existing);
            access_.RemoveBreakpoint(existing, state >= StepFailed);
        }
        return true;
    }
    TargetBreakpoint* added = access_.AddSourceBreakpoint(location.address, location.fileName, location.line);
    if (!added) {
        Tell(prompt_, "Too Many Breakpoints");
        return true;
    }
    // On a halted core the new breakpoint is armed right away. On a running one it stays pending,
    // and the core is asked to stop so that it can be armed.
    added->pending = true;
    added->listingLine = location.lineIndex;
    if (state >= Halted)
        access_.ArmBreakpoints(true);
    views_.MarkBreakpoint(*added);
    if (state == Running)
        RequestStopForBreakpoints();
    return true;
}

// Works by mark and sweep: old marks are cleared, breakpoints whose line still resolves are
// marked, and the unmarked ones are deleted. The marks must therefore be cleared before the loop
// and not touched by anything else until the deletion.
int KyvRunControl::ValidateBreakpoints() {
    access_.UnmarkBreakpoints(std::nullopt);
    if (setup_.symbols) {
        for (TargetBreakpoint& breakpoint : access_.Breakpoints().Items()) {
            int32_t index = setup_.symbols->LineIndexOf(breakpoint.sourceFile, breakpoint.sourceLine, false);
            bool wyx = false;
            // The first lookup must also give a non-wyx address; if it does not, the second
            // lookup, with its flag set, is enough by its index alone.
            if (index >= 0 && setup_.symbols->AddressAtLine(index, wyx) >= 0 && !wyx)
                breakpoint.keep = true;
            else if (setup_.symbols->LineIndexOf(breakpoint.sourceFile, breakpoint.sourceLine, true) >= 0)
                breakpoint.keep = true;
        }
    }
    const int removed = access_.DeleteUnmarkedBreakpoints(std::nullopt);
    if (removed != 0)
        Tell(prompt_, "Warning: " + std::to_string(removed) + " Breakpoint(s) on non executable line removed!");
    views_.RestoreBreakpointMarkers();
    return removed;
}

// ---- Position -------------------------------------------------------------------------------

void KyvRunControl::UpdateKyvPosition(bool skipRedraw) {
    // In project mode the stored position is left as it was; step out and line marking, which read
    // it, return early in that mode.
    if (!setup_.projectMode)
        positionIndex_ = SourceOf(Ip(), positionFile_, positionLine_);
    if (!skipRedraw)
        views_.RefreshDisplay();
}

void KyvRunControl::MarkCurrentLine(bool openFile) {
    if (setup_.projectMode)
        return;
    if (openFile && !views_.ActiveViewIsListing() && setup_.symbols) {
        std::string file;
        int32_t line = -1;
        setup_.symbols->SourceLineAt(file, positionIndex_, line, true);
        // With no source file for the position there is nothing to open, so the view is switched
        // and no execution line is marked.
        if (file.empty()) {
            views_.ToggleSourceListing(positionIndex_);
            return;
        }
    }
    views_.MarkExecutionLine(positionFile_, positionLine_, positionIndex_, openFile);
}

} // namespace qor
