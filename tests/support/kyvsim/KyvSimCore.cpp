/*
 * Runs, stops and resumes a simulated program and answers with the bytes the monitor would send.
 * Go and Resume find a start address and hand it to Run, which chooses between a scripted stop, a
 * look-ahead and real execution. A real run executes its first slice at once and the later ones
 * through Continue. Registers live in the machine while it runs and in state_ between runs, so a
 * stop of a real run calls SaveMachine before the machine is dropped. Stop then writes state_ into
 * the frame in internal RAM, from which Resume takes it back.
 */
#include "tests/support/kyvsim/KyvSimCore.h"

#include "common/Numbers.h"
#include "debug/link/MonitorProtocol.h"
#include "tests/support/kyvcore/KyvWordDecoder.h"

#include <algorithm>
#include <array>

namespace qor::kyvsim {
namespace {

// Slot k keeps its low 16 address bits in register 0xC0 + k and its upper three in bits 3k to 3k +
// 2 of 0xC4; bit k of 0xA9 enables it.
constexpr uint8_t SlotAddressIo = 0xC0;
constexpr uint8_t SlotHighBitsIo = 0xC4;
constexpr uint8_t SlotEnableIo = 0xA9;
constexpr uint32_t ContextWord = 12;
// The words the monitor keeps for itself: the frame must not fall on them.
constexpr uint32_t MonitorWordsEnd = 32;

// Flags in the core's stop state: bit 1 Z, bit 2 S, bit 4 CY.
constexpr uint32_t ZeroFlag = 1u << 1;
constexpr uint32_t SignFlag = 1u << 2;
constexpr uint32_t CarryFlag = 1u << 4;

kyv::FlagState FlagFrom(uint32_t flags, uint32_t bit) {
    return (flags & bit) != 0 ? kyv::FlagState::Set : kyv::FlagState::Clear;
}

} // namespace

KyvSimCore::KyvSimCore(const KyvSimChip& chip, KyvSimMemory& memory)
    : chip_(chip), memory_(memory), world_(memory), rom_(chip), traceLine_(memory) {
    // A stack frame where the monitor's own words (12 to 31, 0x3E0 up) are not.
    state_.frameBase = chip_.qorc ? 0x200 : 0x60;
}

// The frame ends with the return address, and the stack pointer is the word after it: base + 13,
// or base + 17 on the A42x, whose registers start four words higher. With base 0x60 the two values
// are 0x6D and 0x71.
uint16_t KyvSimCore::StackPointer() const {
    return static_cast<uint16_t>(state_.frameBase + (chip_.family == monitor::FamilyQorA42x ? 17 : 13));
}

std::vector<uint8_t> KyvSimCore::Go(uint16_t operand, std::string& text, bool hostProgram) {
    uint32_t start = operand;
    // The context word holds flags above bit 9, so only its low ten bits are the address of the
    // word with the start.
    if (chip_.qorc && operand == QorcStartFromFrame)
        start = memory_.ReadIram(memory_.ReadIram(ContextWord) & 0x3FF);
    return Run(start, false, text, hostProgram || StartsHostProgram(start));
}

// The link's own cache set-up program, recognised by its header, always runs: a scripted path
// stands for where the user's program stops, and the session start runs the set-up first.
bool KyvSimCore::StartsHostProgram(uint32_t start) const {
    // The start word has to match as well, so that a set-up program still lying in memory does not
    // turn a later run from another address into a host run, which would pass over the scripted
    // path and the sweep.
    return chip_.qorc &&
           memory_.ReadWord(monitor::CacheSetupLoad + monitor::CacheSetupFamilyWord) == monitor::FamilyQorCxxx &&
           memory_.ReadWord(monitor::CacheSetupLoad + monitor::CacheSetupStartWord) == start;
}

std::vector<uint8_t> KyvSimCore::Resume(std::string& text) {
    // The monitor returns to the address in its return slot. A stop leaves the address past the
    // stopping instruction there; the host writes the address it wants to go on from before GR.
    const uint32_t saved = memory_.ReadIram(static_cast<uint32_t>(StackPointer() - 1));
    // A stop at 0x0130 leaves 0x0131 in the slot, so a resume with the slot untouched goes on at
    // 0x0131. Addresses have 19 bits on QORCxxx chips and 16 on the others.
    return Run(saved & (chip_.qorc ? 0x7FFFFu : 0xFFFFu), true, text);
}

// The default case covers two classes that the family code does not tell apart here; the chip's
// name decides between them.
uint32_t KyvSimCore::ChipClass() const {
    switch (chip_.family) {
    case monitor::FamilyQorA42x:
        return kyv::chip::A42x;
    case monitor::FamilyQorA43x:
        return kyv::chip::A43x;
    case monitor::FamilyQorB7x0:
        return kyv::chip::B7x0;
    case monitor::FamilyQorCxxx:
        return kyv::chip::Cxxx;
    default:
        return chip_.name == "QORB630" ? kyv::chip::B630 : kyv::chip::B6xx;
    }
}

// The program's registers: from the monitor's frame for GR (the host may have changed them
// there), from the saved stop state for GO; the stack pointer just above the frame.
void KyvSimCore::StartMachine(uint32_t start, bool fromFrame) {
    // Each real run gets a new machine, so nothing carries over from the run before except through
    // the memories and state_.
    machine_ = std::make_unique<kyv::Machine>(chip_.qorc, world_, kyv::FlagModel::Complete);
    kyv::Machine& m = *machine_;
    const uint32_t words = std::min<uint32_t>(m.IramSize(), static_cast<uint32_t>(chip_.iramWords));
    // The copy comes from the same memory the machine writes through to; the flag keeps these
    // loads from being written straight back.
    world_.loading = true;
    for (uint32_t i = 0; i < words; ++i)
        m.SetIram(i, static_cast<uint16_t>(memory_.ReadIram(i)));
    world_.loading = false;
    const bool a42 = chip_.family == monitor::FamilyQorA42x;
    const uint32_t base = state_.frameBase;
    uint32_t flags = state_.flags;
    // The offsets here mirror WriteFrame; a change to one layout needs the same change in the
    // other. The A42x keeps DP1 in the fixed words 10 and 11 instead of in the frame.
    if (fromFrame) {
        for (uint32_t n = 0; n < 8; ++n)
            state_.r[n] = static_cast<uint16_t>(memory_.ReadIram(base + (a42 ? 8 : 4) + n));
        state_.dp0l = static_cast<uint16_t>(memory_.ReadIram(a42 ? base + 6 : base + 0));
        state_.dp0h = static_cast<uint16_t>(memory_.ReadIram(a42 ? base + 7 : base + 1));
        state_.dp1l = static_cast<uint16_t>(memory_.ReadIram(a42 ? 10 : base + 2));
        state_.dp1h = static_cast<uint16_t>(memory_.ReadIram(a42 ? 11 : base + 3));
        state_.bp = static_cast<uint16_t>(memory_.ReadIram(13));
        state_.xspl = static_cast<uint16_t>(memory_.ReadIram(14));
        state_.xsph = static_cast<uint16_t>(memory_.ReadIram(15));
        const uint32_t context = memory_.ReadIram(ContextWord);
        if (chip_.qorc) {
            flags = context >> 10;
            for (uint32_t n = 0; n < 4; ++n)
                state_.dr[n] = memory_.ReadIram(24 + 2 * n) | memory_.ReadIram(25 + 2 * n) << 16;
        } else {
            // Bits 8, 9 and 10 of the context word move to bits 1, 2 and 4, the places
            // state_.flags uses. A context of 0x0560 has bits 8 and 10 set and gives 0x12: Z and
            // CY set, S clear.
            flags = ((context >> 8) & 1u) << 1 | ((context >> 9) & 1u) << 2 | ((context >> 10) & 1u) << 4;
        }
    }
    // The registers go in after the bulk copy, so the values of state_ win over whatever the
    // copied words held at the same places.
    for (uint32_t n = 0; n < 8; ++n)
        m.SetReg(static_cast<int>(n), state_.r[n]);
    m.SetIram(kyv::DP0L, state_.dp0l);
    m.SetIram(kyv::DP0H, state_.dp0h);
    m.SetIram(kyv::DP1L, state_.dp1l);
    m.SetIram(kyv::DP1H, state_.dp1h);
    m.SetIram(kyv::BP, state_.bp);
    m.SetIram(kyv::XSPL, state_.xspl);
    m.SetIram(kyv::XSPH, state_.xsph);
    m.SetIram(kyv::SP, StackPointer());
    if (chip_.qorc)
        for (uint32_t n = 0; n < 4; ++n) {
            m.SetIram(24 + 2 * n, static_cast<uint16_t>(state_.dr[n]));
            m.SetIram(25 + 2 * n, static_cast<uint16_t>(state_.dr[n] >> 16));
        }
    m.flags.zero = FlagFrom(flags, ZeroFlag);
    m.flags.sign = FlagFrom(flags, SignFlag);
    m.flags.carry = FlagFrom(flags, CarryFlag);
    // The monitor keeps no overflow flag.
    m.flags.overflow = kyv::FlagState::Open;
    m.pc = start;
    steps_ = 0;
}

// What the program left in the registers becomes the stop state; the frame goes below its stack
// pointer.
void KyvSimCore::SaveMachine() {
    // Has to run while machine_ still exists: Stop drops the machine and writes the frame from
    // state_ alone.
    const kyv::Machine& m = *machine_;
    for (uint32_t n = 0; n < 8; ++n)
        state_.r[n] = m.Reg(static_cast<int>(n));
    state_.dp0l = m.Iram(kyv::DP0L);
    state_.dp0h = m.Iram(kyv::DP0H);
    state_.dp1l = m.Iram(kyv::DP1L);
    state_.dp1h = m.Iram(kyv::DP1H);
    state_.bp = m.Iram(kyv::BP);
    state_.xspl = m.Iram(kyv::XSPL);
    state_.xsph = m.Iram(kyv::XSPH);
    if (chip_.qorc)
        for (uint32_t n = 0; n < 4; ++n)
            state_.dr[n] = m.Iram(24 + 2 * n) | static_cast<uint32_t>(m.Iram(25 + 2 * n)) << 16;
    // Flag bits other than Z, S and CY keep their earlier value. A flag the machine does not hold
    // as Set is saved as clear, an open one included.
    state_.flags =
        (state_.flags & ~(ZeroFlag | SignFlag | CarryFlag)) | (m.flags.zero == kyv::FlagState::Set ? ZeroFlag : 0) |
        (m.flags.sign == kyv::FlagState::Set ? SignFlag : 0) | (m.flags.carry == kyv::FlagState::Set ? CarryFlag : 0);
    const uint32_t below = chip_.family == monitor::FamilyQorA42x ? 17 : 13;
    const uint32_t sp = m.Iram(kyv::SP);
    const uint32_t top = chip_.qorc ? KyvSimCore::MailboxFirst : static_cast<uint32_t>(chip_.iramWords);
    // The frame follows the program's stack pointer only where it fits: its first word must be 32
    // or higher, its last below the mailbox on QORCxxx chips or within internal RAM on the others.
    // With 13 words below the pointer the smallest accepted value is 0x2D. Otherwise the previous
    // base stays in use.
    if (sp >= MonitorWordsEnd + below && sp <= top)
        state_.frameBase = static_cast<uint16_t>(sp - below);
}

// With 0x2345 in register 0xC1 and 0x0008 in 0xC4, slot 1 gets the upper bits (8 >> 3) & 7 = 1 and
// matches address 0x12345. Slots whose enable bit is clear are skipped.
bool KyvSimCore::HardwareBreakAt(uint32_t address) {
    const uint16_t enable = memory_.ReadIo(SlotEnableIo);
    const uint16_t high = memory_.ReadIo(SlotHighBitsIo);
    for (int k = 0; k < 4; ++k) {
        if (!(enable & (1u << k)))
            continue;
        const uint32_t slot =
            memory_.ReadIo(static_cast<uint8_t>(SlotAddressIo + k)) | (((high >> (3 * k)) & 7u) << 16);
        if (slot == address)
            return true;
    }
    return false;
}

// The order of the choices matters: a scripted path comes before the sweep, and the sweep before
// real execution, while a host program passes over both. What the previous run left, such as its
// refusal and its held bytes, is cleared first.
std::vector<uint8_t> KyvSimCore::Run(uint32_t start, bool fromFrame, std::string& text, bool hostProgram) {
    running_ = true;
    runStart_ = start;
    text.clear();
    refusal_.clear();
    steps_ = 0;
    machine_.reset();
    held_.clear();
    hostRun_ = hostProgram;
    // A shape armed for a host program's answer is dropped when another kind of run starts, so it
    // cannot apply to a later answer.
    if (!hostProgram)
        answerShape_.reset();
    if (!hostProgram && !path_.empty()) {
        const uint32_t at = path_.front();
        path_.pop_front();
        return Stop(at, "path", text);
    }
    // A run that starts where nothing was ever written has no program to run: the monitor without
    // a core stands in, for scenarios about the host's own logic.
    const bool noProgram = memory_.ReadWord(start) == 0xFFFF && !memory_.WasWritten(start);
    if ((sweep_ || noProgram) && !hostProgram) {
        if (std::optional<std::vector<uint8_t>> reply = Sweep(start, text))
            return *reply;
        return RunFree();
    }
    StartMachine(start, fromFrame);
    if (std::optional<std::vector<uint8_t>> reply = Execute(SliceSteps, text))
        return TakeStreamed(*reply);
    // The first slice ended without a stop, so the scripted trace bytes follow what the program
    // sent. Continue does not add them again.
    return TakeStreamed(RunFree());
}

// Puts the program's own bytes ahead of the reply, so the host reads them before the stop word.
// Clearing after the move makes sure that the next slice starts with an empty buffer.
std::vector<uint8_t> KyvSimCore::TakeStreamed(const std::vector<uint8_t>& after) {
    std::vector<uint8_t> bytes = std::move(streamed_);
    streamed_.clear();
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

// An empty result with an empty text means that the program is still running and sent nothing, or
// that no program is executing.
std::vector<uint8_t> KyvSimCore::Continue(std::string& text) {
    text.clear();
    if (!Executing())
        return {};
    if (std::optional<std::vector<uint8_t>> reply = Execute(SliceSteps, text))
        return TakeStreamed(*reply);
    return TakeStreamed({});
}

// The checks come before the instruction, so a stop leaves the instruction at the stop address
// unexecuted. A breakpoint or trap word at the start address therefore stops the run with zero
// steps. An engaged result ends the run, even when it holds no bytes; nullopt means that the slice
// is used up.
std::optional<std::vector<uint8_t>> KyvSimCore::Execute(uint64_t steps, std::string& text) {
    const kyv::WordDecoder decoder(ChipClass());
    kyv::Machine& m = *machine_;
    for (uint64_t n = 0; n < steps; ++n) {
        const uint32_t at = m.pc;
        std::array<uint16_t, 3> words{};
        words[0] = memory_.ReadWord(at);
        if (words[0] == TrapWord) {
            SaveMachine();
            return Stop(at, "trap", text);
        }
        if (HardwareBreakAt(at)) {
            SaveMachine();
            return Stop(at, "hw", text);
        }
        // steps_ counts over all slices of a run, so the limit applies to the whole run and not to
        // one slice.
        if (stepLimit_ != 0 && steps_ >= stepLimit_) {
            SaveMachine();
            return Stop(at, StepLimitStop, text);
        }
        // Memory written at a ROM entry hides the routine from a user's program, whose own code
        // runs there instead. A routine that returns counts as one step.
        if (const KyvSimRom::Routine routine = rom_.At(at);
            routine != KyvSimRom::Routine::None && (hostRun_ || !memory_.WasWritten(at))) {
            if (std::optional<std::vector<uint8_t>> reply = EnterRom(routine, at, text))
                return reply;
            ++steps_;
            continue;
        }
        traceLine_.Entering(at);
        if (traceLine_.Due())
            SendTrace(at);
        words[1] = memory_.ReadWord(at + 1);
        words[2] = memory_.ReadWord(at + 2);
        kyv::Instruction instruction;
        std::string why;
        // Erased memory that nothing wrote holds no program.
        if (words[0] == 0xFFFF && !memory_.WasWritten(at))
            why = "no program here";
        else if (decoder.Decode(at, words.data(), words.size(), instruction, why))
            why = m.Execute(instruction);
        if (!why.empty()) {
            refusal_ = "at " + HexMinWidth(at, 4) + ": " + why;
            SaveMachine();
            return Stop(at, RefusedStop, text);
        }
        ++steps_;
    }
    SendTrace(m.pc);
    return std::nullopt;
}

// Trace bytes go to streamed_ directly, so a shaped answer neither delays nor alters them.
void KyvSimCore::SendTrace(uint32_t pc) {
    const std::vector<uint8_t> bytes = traceLine_.Send(pc);
    streamed_.insert(streamed_.end(), bytes.begin(), bytes.end());
}

std::optional<std::vector<uint8_t>> KyvSimCore::EnterRom(KyvSimRom::Routine routine, uint32_t at, std::string& text) {
    kyv::Machine& m = *machine_;
    if (routine == KyvSimRom::Routine::DebugReturn) {
        // The monitor takes over again: no stop, no frame, no reply of its own.
        SaveMachine();
        // With the machine gone and running_ false, later calls of Continue and Halt do nothing.
        machine_.reset();
        running_ = false;
        text = " start=" + HexMinWidth(runStart_, 4) + " return=" + HexMinWidth(at, 4) + " monitor";
        if (answerShape_) {
            // Held bytes leave only here, once the answer is complete; if the program stops in
            // another way, the next run discards them.
            const std::vector<uint8_t> answer = answerShape_->Apply(std::move(held_));
            streamed_.insert(streamed_.end(), answer.begin(), answer.end());
            answerShape_.reset();
            held_.clear();
        }
        // Empty but engaged: Execute ends the run, and the caller still sends what is in
        // streamed_.
        return std::vector<uint8_t>{};
    }
    // A fault on the line may replace or swallow what the program sends.
    const uint8_t byte = static_cast<uint8_t>(m.Reg(0));
    std::vector<uint8_t>& out = answerShape_ ? held_ : streamed_;
    // SentAsIs passes on the low byte of R0, a value from 0 up replaces it, and any other negative
    // value sends nothing.
    if (chip_.sentByte == KyvSimChip::SentAsIs)
        out.push_back(byte);
    else if (chip_.sentByte >= 0)
        out.push_back(static_cast<uint8_t>(chip_.sentByte));
    if (std::string why = m.ReturnThroughIramStack(); !why.empty()) {
        refusal_ = "at " + HexMinWidth(at, 4) + ": the send routine's return: " + why;
        SaveMachine();
        return Stop(at, RefusedStop, text);
    }
    return std::nullopt;
}

// Nothing is executed here, so state_ stays as it was and the frame shows the registers from
// before the run.
std::optional<std::vector<uint8_t>> KyvSimCore::Sweep(uint32_t from, std::string& text) {
    for (uint32_t i = 0; i < SweepWords; ++i) {
        const uint32_t address = from + i;
        if (memory_.ReadWord(address) == TrapWord)
            return Stop(address, "trap", text);
        if (HardwareBreakAt(address))
            return Stop(address, "hw", text);
    }
    runStart_ = from;
    return std::nullopt;
}

// The bytes 12 AA 34 go out as 12 AA AA 34, and the whole sequence is repeated traceRepeat_ times.
std::vector<uint8_t> KyvSimCore::RunFree() {
    std::vector<uint8_t> stream;
    for (uint32_t n = 0; n < traceRepeat_; ++n) {
        for (uint8_t byte : trace_) {
            stream.push_back(byte);
            if (byte == 0xAA)
                stream.push_back(byte);
        }
    }
    return stream;
}

std::vector<uint8_t> KyvSimCore::Halt(std::string& text) {
    text.clear();
    if (!running_)
        return {};
    // A program the core runs stops where it is; a run that went free stops where it went free.
    if (machine_) {
        SaveMachine();
        // The address is read before the reset, because the machine holds the only copy of it.
        const uint32_t at = machine_->pc;
        machine_.reset();
        return Stop(at, "halt", text);
    }
    return Stop(runStart_, "halt", text);
}

// With base 0x60, chips other than the A42x get the data pointers in 0x60 to 0x63, R0 to R7 in
// 0x64 to 0x6B and the return address in 0x6C. On the A42x DP0 is in 0x66 and 0x67, R0 to R7 in
// 0x68 to 0x6F and the return address in 0x70.
void KyvSimCore::WriteFrame(uint32_t returnAddress) {
    const bool a42 = chip_.family == monitor::FamilyQorA42x;
    const uint32_t base = state_.frameBase;
    auto put = [&](uint32_t index, uint32_t value) { memory_.WriteIram(index, value); };
    put(a42 ? base + 6 : base + 0, state_.dp0l);
    put(a42 ? base + 7 : base + 1, state_.dp0h);
    put(a42 ? 10 : base + 2, state_.dp1l);
    put(a42 ? 11 : base + 3, state_.dp1h);
    for (uint32_t n = 0; n < 8; ++n)
        put(base + (a42 ? 8 : 4) + n, state_.r[n]);
    put(StackPointer() - 1u, returnAddress);
    put(13, state_.bp);
    put(14, state_.xspl);
    put(15, state_.xsph);
    uint32_t context = base;
    if (chip_.qorc) {
        // The base fills the low ten bits, so the flags start at bit 10: base 0x200 with flags
        // 0x12 gives 0x4A00.
        context |= state_.flags << 10;
        for (uint32_t n = 0; n < 4; ++n) {
            put(24 + 2 * n, state_.dr[n] & 0xFFFF);
            put(25 + 2 * n, state_.dr[n] >> 16);
        }
    } else {
        // Z, S and CY in bits 8, 9 and 10.
        context |= ((state_.flags >> 1) & 1u) << 8 | ((state_.flags >> 2) & 1u) << 9 | ((state_.flags >> 4) & 1u) << 10;
    }
    put(ContextWord, context);
}

// Common end of every stop. The scripted mailbox, reply word and FIFO bytes are used up here, so
// each affects one stop only.
std::vector<uint8_t> KyvSimCore::Stop(uint32_t at, const char* why, std::string& text) {
    running_ = false;
    machine_.reset();
    stoppedAt_ = at;
    stopWhy_ = why;
    text = " start=" + HexMinWidth(runStart_, 4) + " stop=" + HexMinWidth(at, 4) + " " + why;
    WriteFrame(at + 1);
    FillTraceFifo();
    if (chip_.qorc && mailboxArmed_) {
        mailboxArmed_ = false;
        for (uint32_t i = 0; i < mailbox_.size(); ++i)
            memory_.WriteIram(MailboxFirst + i, mailbox_[i]);
        text += " mailbox=" + HexMinWidth(mailbox_[0], 4);
    }
    // The value -1 stands for no scripted word, which leaves all 16-bit words usable as replies.
    // The low byte goes first, so 0x55AA is sent as AA 55.
    const uint16_t reply = nextReply_ >= 0 ? static_cast<uint16_t>(nextReply_) : StopReply;
    nextReply_ = -1;
    return {static_cast<uint8_t>(reply), static_cast<uint8_t>(reply >> 8)};
}

// Appends behind the unread bytes and wraps at 512. With first byte 510 and one unread, the next
// byte has index 511, the high byte of ring word 255, and the one after it index 0, the low byte
// of ring word 0.
void KyvSimCore::FillTraceFifo() {
    constexpr uint32_t RingBytes = 512;
    if (fifoBytes_.empty())
        return;
    const uint32_t first = memory_.ReadWord(fifoAddress_ + 2) % RingBytes;
    uint32_t unread = memory_.ReadWord(fifoAddress_ + 3);
    // A count larger than the ring cannot be valid, so the ring is treated as empty.
    if (unread > RingBytes)
        unread = 0;
    for (uint8_t byte : fifoBytes_) {
        // Unread bytes are not overwritten; what no longer fits is dropped.
        if (unread == RingBytes)
            break;
        const uint32_t index = (first + unread++) % RingBytes;
        const uint32_t address = fifoAddress_ + 4 + index / 2;
        // Two ring bytes share a word, so the other half is read and put back unchanged.
        const uint16_t word = memory_.ReadWord(address);
        memory_.WriteWord(
            address, static_cast<uint16_t>(index % 2 == 0 ? (word & 0xFF00) | byte : (word & 0x00FF) | (byte << 8)));
    }
    memory_.WriteWord(fifoAddress_ + 2, static_cast<uint16_t>(first));
    memory_.WriteWord(fifoAddress_ + 3, static_cast<uint16_t>(unread));
    fifoBytes_.clear();
}

} // namespace qor::kyvsim
