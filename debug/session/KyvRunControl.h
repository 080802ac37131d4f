// Running, stepping and pausing the Kyv core of a debug session at assembler level, and its
// breakpoints: the debug bar's run control, also called by the build pane in project mode.
//
// A step runs the core from one instruction to the next with a temporary trap word planted at
// the address KyvFlow computes (in cache mode a trap in the instruction cache instead); a
// breakpoint at the start is lifted for that one instruction. Both are put back when the core
// stops. A run that does not come back leaves them in the code: they are remembered and put
// back at the next stop the poll sees or after the next Kyv Reset, and the user is told when
// that is not possible, so no stray trap word is left silently in the program.
#pragma once
#include "buildsys/SourceLocationList.h"
#include "common/ChipClasses.h"
#include "debug/session/BreakStreamDecoder.h"
#include "debug/session/KyvFlow.h"
#include "debug/session/KyvRunViewsIf.h"
#include "debug/session/LinkBreakSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class ClockIf;
class ProgramSymbolDirectory;
class PromptIf;
class TargetAccess;

// What the session tells the run control about the program and the project.
struct KyvRunSetup {
    const CpuClass* chip = nullptr; // the project's chip class
    KyvRuntimeAddresses runtime;
    bool projectMode = false;
    bool traceConfigured = false;
    bool programHasTraceDriver = false;
    // The stand-alone program's symbol directory (stand-alone mode).
    const ProgramSymbolDirectory* symbols = nullptr;
};

// The build pane's run control, which takes over in project mode.
class KyvProjectRunIf {
public:
    virtual ~KyvProjectRunIf() = default;
    virtual bool KyvStepLine(bool over) = 0;
    virtual void KyvGo() = 0;
};

class KyvRunControl {
public:
    // The monitor's return slot in cache mode (the alternate save area).
    static constexpr uint16_t CacheReturnSlot = 0x83FE;
    // I/O 168 bit 1 lets a QORCxxx core run on after a stop request.
    static constexpr uint8_t RunControlIo = 168;
    static constexpr uint16_t RunOnBit = 0x2;
    static constexpr uint8_t HardwareBreakEnableIo = 0xA9;
    // The QORCxxx monitor's record of a trap it met: code, address, the word the trap replaced.
    static constexpr uint16_t TrapRecordCode = 0x83E0;
    static constexpr uint16_t TrapRecordAddress = 0x83E1;
    static constexpr uint16_t TrapRecordWord = 0x83E2;
    static constexpr uint16_t TrapRecordBreak = 0x4142;
    static constexpr uint16_t TrapRecordQuietBreak = 0x4132;
    static constexpr uint16_t TrapRecordHandled = 0x4149;
    static constexpr uint8_t PauseCommand = 0xFF;
    static constexpr uint8_t StopRequestByte = 0xBC;
    // A line step gives up after this many instructions without leaving its line.
    static constexpr int MaxLineStepInstructions = 4096;

    KyvRunControl(TargetAccess& access, PromptIf& prompt, const ClockIf& clock, KyvRunViewsIf& views);

    void SetSetup(const KyvRunSetup& setup) { setup_ = setup; }
    const KyvRunSetup& Setup() const { return setup_; }
    void SetProjectRun(KyvProjectRunIf* project) { project_ = project; }
    // How long a step or run to an address waits for the stop (tests shorten it).
    void SetRunWait(uint64_t milliseconds) { runWaitMs_ = milliseconds; }
    // Set while the bar's poll or the programmer runs: the waits then do not look at ESC.
    void SetInPoll(bool inPoll) { inPoll_ = inPoll; }

    int RunState() const;
    bool StepOutPossible() const { return stepOut_; }
    void SetStepOutPossible(bool on) { stepOut_ = on; }
    bool LiveArm() const { return liveArm_; }
    void SetLiveArm(bool on) { liveArm_ = on; }
    bool StopRequested() const { return stopRequested_; }
    bool PollArmed() const { return pollArmed_; }
    // The register bank the cache reads after a stop (the interrupt level 3 bank).
    bool RegisterBank() const { return registerBank_; }
    void SetRegisterBank(bool bank) { registerBank_ = bank; }
    void SetPollArmed(bool on) { pollArmed_ = on; }
    // The Kyv position of the last look (stand-alone mode).
    int32_t PositionLineIndex() const { return positionIndex_; }
    const std::string& PositionFile() const { return positionFile_; }
    int32_t PositionLine() const { return positionLine_; }

    // Running.
    bool RunKyv(bool setRunBit);
    // Lets the core run on from `address` (written to the monitor's return slot); the poll
    // finds its stop.
    bool RunKyvFrom(uint32_t address);
    bool RunKyvAndWait(uint32_t from);
    bool RunKyvUntil(uint32_t from, uint32_t to, bool& hitBreakpoint);
    bool RunKyvToAddress(uint32_t address);
    uint32_t NextKyvAddress(uint16_t opcode, uint32_t address, bool over);
    bool WaitKyvBreakOrAbort();
    bool CheckUserAbort(bool quiet);

    // Stepping (false: the step failed and the target needs a Kyv Reset).
    bool StepKyv(bool over, bool refreshFlag, bool lineMode);
    // The step commands: a failed step is told ("Step failed") and leaves StepFailed.
    void OnStepInto() { StepCommand(false); }
    void OnStepOver() { StepCommand(true); }
    bool OnKyvStepOut();
    void OnKyvRunToCursor(bool listing, const std::string& path, int32_t line);
    void OnGo();
    void OnKyvPause();

    // The poll of a running core: true when it stopped (state Halted, temporary stops put back).
    bool PollKyvBreak();
    void ArmKyvBreakpointsAfterBreak();
    bool ResumeAfterTrap();
    // A stand-alone stop without a breakpoint at the IP: the monitor's trap record is handled,
    // the stop the user's pause asked for is taken as it is, any other stop is reported.
    // Answers true for a quiet stop (no marker move, no refresh).
    bool HandleUnexpectedStop();
    void RequestStopForBreakpoints();

    // Breakpoints.
    bool ToggleBreakpoint(const SourceLocation& location);
    // Drops the breakpoints whose lines no longer have code; the count dropped.
    int ValidateBreakpoints();

    // The register cache, the position and the views after a step or a run to an address.
    void RefreshAfterStep(bool skipRedraw);
    void UpdateKyvPosition(bool skipRedraw);
    void MarkCurrentLine(bool openFile);

    // Puts back the temporary stops and lifted breakpoints of runs that did not come back; true
    // when nothing is left to put back. With `tell` what cannot be put back is told.
    bool RepairTemporaryStops(bool tell);
    size_t PendingRepairs() const { return repairs_.size(); }

private:
    // The core runs on from where it stands: the running state, the line's run timer and the poll.
    bool StartRunning(MSComm& link);
    struct Repair {
        enum class Kind { Word, CacheTags, Io } kind;
        uint32_t address;
        uint16_t value;
    };

    MSComm& Link();
    uint32_t Ip();
    std::optional<uint16_t> ReturnSlot();
    bool Qorc() const;
    const CpuClass& Chip() const;
    void StepCommand(bool over);
    bool Stopped();
    void UnexpectedBreak(uint32_t address);
    bool TryRepair(const Repair& repair);
    void Remember(std::vector<Repair> repairs, bool coreHalted);
    int32_t SourceOf(uint32_t address, std::string& file, int32_t& line) const;

    TargetAccess& access_;
    PromptIf& prompt_;
    const ClockIf& clock_;
    KyvRunViewsIf& views_;
    KyvProjectRunIf* project_ = nullptr;
    KyvRunSetup setup_;
    LinkBreakSource source_;
    BreakStreamDecoder decoder_;
    uint64_t runWaitMs_ = BreakStreamDecoder::RunWaitMs;
    bool inPoll_ = false;
    bool stepOut_ = false;
    bool liveArm_ = false;
    bool stopRequested_ = false;
    // The user's pause was sent since the core last started: the stop it brings is no surprise.
    bool pauseRequested_ = false;
    bool pollArmed_ = false;
    bool registerBank_ = false;
    int32_t positionIndex_ = -1;
    std::string positionFile_;
    int32_t positionLine_ = -1;
    std::vector<Repair> repairs_;
};

} // namespace qor
