/*
 * Plays the cores' run and break behaviour on state that lives mostly in the simulated memory:
 * program counter, registers and status are there, while the running flags and stop addresses are
 * kept here. Nothing runs in the background. A core moves only inside Run, which Start, Status and
 * BreakData call, so its progress depends on the host's accesses. Halts, starts and holds are
 * appended to the caller's text.
 */
#include "tests/support/kyvsim/KyvSimWyx.h"

#include "common/Numbers.h"

namespace qor::kyvsim {
namespace {

constexpr uint32_t BreakWord = 0x500801;
constexpr uint32_t Mask24 = 0xFFFFFF;
constexpr uint16_t RunningBits = 0xC0;
constexpr uint16_t AtBreakBit = 0x100;
constexpr int RunLimit = 4096;

} // namespace

uint32_t KyvSimWyx::Word(uint8_t core, uint32_t address) const {
    return memory_.ReadDsp((static_cast<uint32_t>(CoreMemory | core) << 16) | (address & 0xFFFF)) & Mask24;
}

void KyvSimWyx::SetStatus(uint8_t core, uint16_t bits) {
    // Only the running and break bits are replaced; the other status bits survive.
    const uint16_t kept = static_cast<uint16_t>(memory_.WyxStatus(core) & ~(RunningBits | AtBreakBit));
    memory_.SetWyxStatus(core, static_cast<uint16_t>(kept | bits));
}

void KyvSimWyx::Hold(uint8_t core) {
    running_[core] = false;
    SetPc(core, 0);
    // Neither running nor at a break: this state lets a later read of selector 0xC0 start the
    // core.
    SetStatus(core, 0);
}

void KyvSimWyx::Halt(uint8_t core, uint32_t pc, std::string& text) {
    running_[core] = false;
    SetPc(core, pc);
    SetStatus(core, AtBreakBit);
    text += " wyx " + std::to_string(core) + " halted at " + HexMinWidth(pc & 0x7FF, 3);
}

void KyvSimWyx::Start(uint8_t core, std::string& text) {
    running_[core] = true;
    SetStatus(core, RunningBits);
    text += " wyx " + std::to_string(core) + " runs from " + HexMinWidth(Pc(core), 3);
    Run(core, text);
}

void KyvSimWyx::Run(uint8_t core, std::string& text) {
    if (!running_[core])
        return;
    uint32_t pc = Pc(core);
    const auto stops = stops_.find(core);
    for (int executed = 0; executed < RunLimit; ++executed) {
        // The first word is exempt, so a core restarted on a stop address can leave it. A break
        // word has no such exemption and halts the core again at once.
        if (executed > 0 && stops != stops_.end() && stops->second.count(static_cast<uint16_t>(pc)) != 0) {
            Halt(core, pc, text);
            return;
        }
        const uint32_t word = Word(core, pc);
        if (word == BreakWord) {
            Halt(core, pc, text);
            return;
        }
        pc = Execute(core, pc, word) & 0x7FF;
    }
    // The limit was reached without a halt: the running flag stays set, and the next Run goes on
    // from here.
    SetPc(core, pc);
}

uint32_t KyvSimWyx::Execute(uint8_t core, uint32_t pc, uint32_t w) {
    const uint32_t base = memory_.WyxBreakData(core, 0xF0);
    if ((w & 0xFFF800) == 0x30A800)
        return w & 0x7FF;
    if ((w >> 17) >= 0x78) {
        // Example: 0xF21234 has top bits 0x79, so X1 (selector 0xC1) becomes 0x123400.
        memory_.SetWyxBreakData(core, static_cast<uint16_t>(0xC0 + ((w >> 17) & 7)), (w & 0xFFFF) << 8);
    } else if ((w & 0xFFE000) == 0x312000) {
        memory_.SetWyxBreakData(core, 0xF0, w & 0x1FFF);
    } else if ((w & 0xFF0000) == 0 && (w & 0x8800) == 0x8800) {
        const uint32_t at = base + (w & 0x7FF);
        // The word at the lower address becomes the low 24 bits, the next one the 24 bits above.
        SetR(core, 6 + ((w >> 12) & 1), Word(core, at) | (static_cast<uint64_t>(Word(core, at + 1)) << 24));
    } else if ((w & 0xFF8800) == 0 && (w & 0x7FF) != 0) {
        SetR(core, (w >> 12) & 7, Word(core, base + (w & 0x7FF)));
    }
    return pc + 1;
}

void KyvSimWyx::SetR(uint8_t core, unsigned n, uint64_t value) {
    const uint16_t e = static_cast<uint16_t>(n);
    if (chip_.qorc && n >= 6) {
        // The value is split over three selectors, the last byte left-aligned in its 24 bits: R6 =
        // 0x112233445566 gives 0x1122 at 0xD6, 0x334455 at 0x8D6 and 0x660000 at 0x10D6.
        memory_.SetWyxBreakData(core, static_cast<uint16_t>(0xD0 + e), static_cast<uint32_t>(value >> 32) & Mask24);
        memory_.SetWyxBreakData(core, static_cast<uint16_t>(0x8D0 + e), static_cast<uint32_t>(value >> 8) & Mask24);
        memory_.SetWyxBreakData(core, static_cast<uint16_t>(0x10D0 + e), static_cast<uint32_t>(value & 0xFF) << 16);
        return;
    }
    memory_.SetWyxBreakData(core, static_cast<uint16_t>(0xD0 + e), static_cast<uint32_t>(value) & Mask24);
}

void KyvSimWyx::WriteControl(uint8_t core, uint32_t value, std::string& text) {
    if (value == RunningBits) {
        Start(core, text);
    } else if (value == 0x4000) {
        Hold(core);
        text += " wyx " + std::to_string(core) + " held";
    } else if (value == 0) {
        text += " wyx " + std::to_string(core) + " released";
    }
}

uint16_t KyvSimWyx::Status(uint8_t core, std::string& text) {
    Run(core, text);
    return memory_.WyxStatus(core);
}

uint32_t KyvSimWyx::BreakData(uint8_t core, uint16_t selector, std::string& text) {
    if (selector == 0) {
        Run(core, text);
        Hold(core);
        text += " wyx " + std::to_string(core) + " held";
        return 0;
    }
    // Running on comes first, so that a core which reaches a break just now has its break bit set
    // and is not started again below.
    Run(core, text);
    if (selector == 0xC0 && !running_[core] && (memory_.WyxStatus(core) & AtBreakBit) == 0)
        Start(core, text);
    return memory_.WyxBreakData(core, selector);
}

} // namespace qor::kyvsim
