// The simulated Kyv core, as far as the debugger sees it: started by GO (on QORCxxx chips GO 15
// takes the start address from the word below the context word) or GR (from the address in the
// monitor's return slot below the stack pointer), it runs the program in memory on the Kyv
// instruction core (tests/support/kyvcore) until it is about to run a trap word 0xE710 or an
// address of an enabled hardware breakpoint (I/O 0xC0-0xC4, enable mask 0xA9), the host's stop
// request (0xFF) or the control command "halt" stops it, however long that takes; a step limit,
// when one is set, stops it as well. The core runs in slices (Continue) so that the monitor
// hears the line while the program runs. GO takes the registers a scenario gave (or the last stop
// saved); GR takes them from the monitor's frame, where the host may have changed them.
//
// Where the core meets a word it cannot run (no program there, or an instruction with no meaning
// here: timers, FIFOs, interrupts) it stops there, before that instruction, with the stop reply:
// the host sees a stop where no breakpoint is, and LastRefusal() says why. The instructions run
// with the complete flag model (kyvcore's KyvMachineFlags.cpp). The look-ahead of a monitor
// without a core (the sweep: the first trap word or enabled hardware breakpoint from the start,
// else running free) is a mode of its own, and what a run that starts where nothing was ever
// written does: there is no program to run, only the host's logic to try. A scripted path replaces the run: each run
// stops at the next address of the list, for deterministic steps and fault scenarios.
//
// On a stop the monitor saves the registers in the frame the host's register table reads (the
// context word in internal RAM 12, the frame at its base, which the program's stack pointer gives,
// the return address below the stack pointer) and sends the stop reply AA 55. A run that runs free
// streams the trace bytes a test gave, each 0xAA doubled so that AA 55 stays the stop, and a stop
// leaves the trace records a test gave in the trace FIFO in memory, as the trace driver would. On
// QORCxxx chips a stop may also leave a scripted break code in the monitor's mailbox (internal
// RAM 0x3E0-0x3E4: code, address, saved word, hardware break status, NMI cause), which the host
// acknowledges by writing 0x4149 over the code. A run-time error is a stop with DR7 = 0xC0DEBDBD
// and the message address in R0/R1. A running program's trace driver writes its records into its
// FIFO; at the end of each slice the line sends the whole ones (KyvSimTraceLine.h). A program the
// host loaded and started with GO (the cache set-up program, a flash driver routine) reports
// through the monitor's send routine and ends by jumping to the monitor's debug return
// (KyvSimRom.h): its bytes go out and the monitor reads commands again, without a stop reply.
#pragma once
#include "tests/support/kyvcore/KyvMachine.h"
#include "tests/support/kyvsim/KyvSimAnswerShape.h"
#include "tests/support/kyvsim/KyvSimChip.h"
#include "tests/support/kyvsim/KyvSimMemory.h"
#include "tests/support/kyvsim/KyvSimRom.h"
#include "tests/support/kyvsim/KyvSimTraceLine.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qor::kyvsim {

// The registers the monitor saves when the core stops; a scenario may set them.
struct KyvSimCoreState {
    std::array<uint16_t, 8> r{};
    std::array<uint32_t, 4> dr{}; // DR4-DR7, QORCxxx only
    uint16_t dp0l = 0, dp0h = 0, dp1l = 0, dp1h = 0;
    uint16_t xspl = 0, xsph = 0, bp = 0;
    uint32_t flags = 0; // bit 1 Z, bit 2 S, bit 4 CY
    uint16_t frameBase = 0;
};

class KyvSimCore {
public:
    static constexpr uint16_t TrapWord = 0xE710;
    static constexpr uint16_t StopReply = 0x55AA;
    // How far a sweep looks before the run counts as running free.
    static constexpr uint32_t SweepWords = 0x10000;
    // Instructions of one slice.
    static constexpr uint64_t SliceSteps = 20000;
    // What a run's stop text ends with when the core refused an instruction or ran its limit.
    static constexpr const char* RefusedStop = "refused";
    static constexpr const char* StepLimitStop = "step-limit";
    static constexpr uint16_t QorcStartFromFrame = 15;

    KyvSimCore(const KyvSimChip& chip, KyvSimMemory& memory);

    KyvSimCoreState& State() { return state_; }
    bool Running() const { return running_; }
    // A reset stops the core: the monitor runs again.
    void Reset() {
        running_ = false;
        machine_.reset();
        traceLine_.Forget();
    }
    // Where the last run stopped (the stopping instruction); -1 before any stop.
    int64_t StoppedAt() const { return stoppedAt_; }

    // Each answers the monitor's reply: the stop reply when the run stopped, nothing while it runs.
    // `text` tells a stop (" start=0123 stop=0130 trap"); it is empty while the core runs.
    // `hostProgram`: the GO starts a program of the host's own (a flash driver routine), which
    // runs on the core even where a scripted path or the sweep stands for the user's program.
    std::vector<uint8_t> Go(uint16_t operand, std::string& text, bool hostProgram = false);
    // The answer of the next program that returns to the monitor goes out shaped so; what it sends
    // is held back until then.
    void ShapeNextAnswer(KyvSimAnswerShape shape) { answerShape_ = std::move(shape); }
    std::vector<uint8_t> Resume(std::string& text);
    std::vector<uint8_t> Halt(std::string& text);
    // The core is running the program (not idle, not stopped).
    bool Executing() const { return running_ && machine_ != nullptr; }
    // Runs the next slice of the program: the stop reply when it stopped, else nothing.
    std::vector<uint8_t> Continue(std::string& text);
    // Runs look ahead for the first trap word or breakpoint instead of running the program.
    void SetSweep(bool on) { sweep_ = on; }
    bool Sweeping() const { return sweep_; }
    // Instructions one run may take before it stops; 0 for no limit (the default).
    void SetStepLimit(uint64_t steps) { stepLimit_ = steps; }
    // Why the core refused to run an instruction in the last run (empty when it did not).
    const std::string& LastRefusal() const { return refusal_; }
    // Why the last run stopped ("trap", "hw", "halt", RefusedStop, StepLimitStop, ...).
    const std::string& LastStopReason() const { return stopWhy_; }
    // Instructions the last run executed.
    uint64_t Steps() const { return steps_; }

    // The stops of the next runs, in order; empty: sweep.
    void SetPath(std::vector<uint32_t> stops) { path_.assign(stops.begin(), stops.end()); }
    // The word the next stop answers instead of AA 55 (a monitor gone wrong).
    void SetNextStopReply(uint16_t word) { nextReply_ = word; }
    // What a free run sends before it is stopped, `repeat` times over.
    void SetTrace(std::vector<uint8_t> bytes, uint32_t repeat = 1) {
        trace_ = std::move(bytes);
        traceRepeat_ = repeat;
    }
    // Bytes the trace driver leaves in the FIFO at `address` by the next stop: they are appended
    // to its ring (header words 2 and 3: first unread byte, unread count; 512 bytes behind the
    // four header words, byte 2n the low byte of ring word n), as many as the ring has room for.
    void SetTraceFifo(uint32_t address, std::vector<uint8_t> bytes) {
        fifoAddress_ = address;
        fifoBytes_ = std::move(bytes);
    }
    // The mailbox words the next stop leaves (QORCxxx): code, address, saved word, status, cause.
    void SetNextMailbox(const std::array<uint32_t, 5>& words) {
        mailbox_ = words;
        mailboxArmed_ = true;
    }
    static constexpr uint32_t MailboxFirst = 0x3E0;
    static constexpr uint16_t MailboxAcknowledge = 0x4149;

private:
    // The memories as the instruction core sees them: internal RAM written through, external
    // memory (with the devices on the bus) read and written through, I/O registers as ports.
    class World : public kyv::MachineWorldIf {
    public:
        explicit World(KyvSimMemory& memory) : memory_(memory) {}
        // Devices on the bus answer every read: a flash polled after a program shows its status.
        bool ReadsThrough() const override { return true; }
        uint16_t UnwrittenXdata(uint32_t address) override { return memory_.ReadWord(address); }
        uint16_t ReadPort(uint16_t port) override { return memory_.ReadIo(static_cast<uint8_t>(port)); }
        void WritePort(uint16_t port, uint16_t value) override { memory_.WriteIo(static_cast<uint8_t>(port), value); }
        void XdataWritten(uint32_t address, uint16_t value) override { memory_.WriteWord(address, value); }
        void IramWritten(uint32_t address, uint16_t value) override {
            if (!loading)
                memory_.WriteIram(address, value);
        }
        // While the core takes internal RAM in, nothing is written back.
        bool loading = false;

    private:
        KyvSimMemory& memory_;
    };

    std::vector<uint8_t> Run(uint32_t start, bool fromFrame, std::string& text, bool hostProgram = false);
    bool StartsHostProgram(uint32_t start) const;
    void StartMachine(uint32_t start, bool fromFrame);
    // Runs up to `steps` instructions: the stop reply when the run stopped.
    std::optional<std::vector<uint8_t>> Execute(uint64_t steps, std::string& text);
    std::optional<std::vector<uint8_t>> Sweep(uint32_t from, std::string& text);
    std::vector<uint8_t> RunFree();
    // What the program sent on the line so far, then `after`.
    std::vector<uint8_t> TakeStreamed(const std::vector<uint8_t>& after);
    void SaveMachine();
    uint32_t ChipClass() const;
    std::vector<uint8_t> Stop(uint32_t at, const char* why, std::string& text);
    // The program entered a monitor ROM routine at `at`: the send routine runs and returns (empty
    // result), the debug return ends the run (the bytes sent).
    std::optional<std::vector<uint8_t>> EnterRom(KyvSimRom::Routine routine, uint32_t at, std::string& text);
    bool HardwareBreakAt(uint32_t address);
    // What the trace driver left in its FIFO goes out on the line, the core at `pc`.
    void SendTrace(uint32_t pc);
    void WriteFrame(uint32_t returnAddress);
    uint16_t StackPointer() const;

    const KyvSimChip& chip_;
    KyvSimMemory& memory_;
    KyvSimCoreState state_;
    bool running_ = false;
    uint32_t runStart_ = 0;
    int64_t stoppedAt_ = -1;
    std::deque<uint32_t> path_;
    World world_;
    KyvSimRom rom_;
    KyvSimTraceLine traceLine_;
    std::unique_ptr<kyv::Machine> machine_;
    uint64_t stepLimit_ = 0;
    bool sweep_ = false;
    uint64_t steps_ = 0;
    std::string refusal_;
    std::string stopWhy_;
    // Bytes the program sent (its trace records) that have not gone out yet.
    std::vector<uint8_t> streamed_;
    std::optional<KyvSimAnswerShape> answerShape_;
    std::vector<uint8_t> held_;
    // The run is a program of the host's, whose image may cover the ROM's entries with its header.
    bool hostRun_ = false;
    int nextReply_ = -1;
    void FillTraceFifo();

    std::vector<uint8_t> trace_;
    uint32_t traceRepeat_ = 1;
    uint32_t fifoAddress_ = 0;
    std::vector<uint8_t> fifoBytes_;
    std::array<uint32_t, 5> mailbox_{};
    bool mailboxArmed_ = false;
};

} // namespace qor::kyvsim
