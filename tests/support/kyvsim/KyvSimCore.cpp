#include "tests/support/kyvsim/KyvSimCore.h"

#include "common/Numbers.h"
#include "debug/link/MonitorProtocol.h"

namespace qor::kyvsim {
namespace {

constexpr uint8_t SlotAddressIo = 0xC0;
constexpr uint8_t SlotHighBitsIo = 0xC4;
constexpr uint8_t SlotEnableIo = 0xA9;
constexpr uint32_t ContextWord = 12;

} // namespace

KyvSimCore::KyvSimCore(const KyvSimChip& chip, KyvSimMemory& memory) : chip_(chip), memory_(memory) {
    // A stack frame where the monitor's own words (12 to 31, 0x3E0 up) are not.
    state_.frameBase = chip_.qorc ? 0x200 : 0x60;
}

uint16_t KyvSimCore::StackPointer() const {
    return static_cast<uint16_t>(state_.frameBase + (chip_.family == monitor::FamilyQorA42x ? 17 : 13));
}

std::vector<uint8_t> KyvSimCore::Go(uint16_t operand, std::string& text) {
    uint32_t start = operand;
    if (chip_.qorc && operand == QorcStartFromFrame)
        start = memory_.ReadIram(memory_.ReadIram(ContextWord) & 0x3FF);
    return Run(start, text);
}

std::vector<uint8_t> KyvSimCore::Resume(std::string& text) {
    // The monitor returns to the address in its return slot. A stop leaves the address past the
    // stopping instruction there; the host writes the address it wants to go on from before GR.
    const uint32_t saved = memory_.ReadIram(static_cast<uint32_t>(StackPointer() - 1));
    return Run(saved & (chip_.qorc ? 0x7FFFFu : 0xFFFFu), text);
}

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

std::vector<uint8_t> KyvSimCore::Run(uint32_t start, std::string& text) {
    running_ = true;
    runStart_ = start;
    text.clear();
    if (!path_.empty()) {
        const uint32_t at = path_.front();
        path_.pop_front();
        return Stop(at, "path", text);
    }
    for (uint32_t i = 0; i < SweepWords; ++i) {
        const uint32_t address = start + i;
        if (memory_.ReadWord(address) == TrapWord)
            return Stop(address, "trap", text);
        if (HardwareBreakAt(address))
            return Stop(address, "hw", text);
    }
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
    return Stop(runStart_, "halt", text);
}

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

std::vector<uint8_t> KyvSimCore::Stop(uint32_t at, const char* why, std::string& text) {
    running_ = false;
    stoppedAt_ = at;
    text = " start=" + HexMinWidth(runStart_, 4) + " stop=" + HexMinWidth(at, 4) + " " + why;
    WriteFrame(at + 1);
    FillTraceFifo();
    if (chip_.qorc && mailboxArmed_) {
        mailboxArmed_ = false;
        for (uint32_t i = 0; i < mailbox_.size(); ++i)
            memory_.WriteIram(MailboxFirst + i, mailbox_[i]);
        text += " mailbox=" + HexMinWidth(mailbox_[0], 4);
    }
    const uint16_t reply = nextReply_ >= 0 ? static_cast<uint16_t>(nextReply_) : StopReply;
    nextReply_ = -1;
    return {static_cast<uint8_t>(reply), static_cast<uint8_t>(reply >> 8)};
}

void KyvSimCore::FillTraceFifo() {
    constexpr uint32_t RingBytes = 512;
    if (fifoBytes_.empty())
        return;
    const uint32_t first = memory_.ReadWord(fifoAddress_ + 2) % RingBytes;
    uint32_t unread = memory_.ReadWord(fifoAddress_ + 3);
    if (unread > RingBytes)
        unread = 0;
    for (uint8_t byte : fifoBytes_) {
        if (unread == RingBytes)
            break;
        const uint32_t index = (first + unread++) % RingBytes;
        const uint32_t address = fifoAddress_ + 4 + index / 2;
        const uint16_t word = memory_.ReadWord(address);
        memory_.WriteWord(
            address, static_cast<uint16_t>(index % 2 == 0 ? (word & 0xFF00) | byte : (word & 0x00FF) | (byte << 8)));
    }
    memory_.WriteWord(fifoAddress_ + 2, static_cast<uint16_t>(first));
    memory_.WriteWord(fifoAddress_ + 3, static_cast<uint16_t>(unread));
    fifoBytes_.clear();
}

} // namespace qor::kyvsim
