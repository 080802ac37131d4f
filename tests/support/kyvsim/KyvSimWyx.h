// The Wyx cores of the simulated target: run and break. A core's words are the DSP words of its
// memory space (0x800 + core), its registers the break data the host reads (0xE0 the program
// counter, 0xC0 + n and 0xD0 + n the X and R registers of bank 0, 0xF0 Base; on QORCxxx chips
// R6/R7 also 0x8D0 + n and 0x10D0 + n), its status word the one WaitDspBk answers and word 0 of
// its control space (0x880 + core) reads.
//
// A core started (0xC0 written to its control word) runs from its program counter: a jump goes
// where it says, a break word (0x500801) halts the core at that address, and so does an address
// set with "set-wyx-stop" once the core has moved. The register writes a debugger injects are
// carried out: X n = value (top bits 0x78 + n), Base = value (0x312000 + value), R n = word at
// Base + address (n << 12 + address), R6/R7 = the two words there (0x8804, 0x9804). Any other
// word moves on to the next. A core that has not halted after a run of 4096 words stays running
// and runs on whenever the host looks at it.
//
// Control word writes: 0x4000 holds the core (stopped at word 0, not at a break), 0 releases it
// (still stopped). Break-data selector 0 holds the core as well; selector 0xC0 starts a stopped
// core that is not at a break (the monitor's way into a fresh core), then reads X0.
#pragma once
#include "tests/support/kyvsim/KyvSimChip.h"
#include "tests/support/kyvsim/KyvSimMemory.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qor::kyvsim {

class KyvSimWyx {
public:
    static constexpr uint16_t ControlSpace = 0x880;
    static constexpr uint16_t CoreMemory = 0x800;

    KyvSimWyx(const KyvSimChip& chip, KyvSimMemory& memory) : chip_(chip), memory_(memory) {}

    // The 32-bit word address of a core's control word (space 0x880-0x8BF, word 0).
    static bool IsControlWord(uint32_t address) {
        return (address & 0xFFFF) == 0 && ((address >> 16) & 0xFFC0) == ControlSpace;
    }
    static bool IsControlSpace(uint16_t space) { return (space & 0xFFC0) == ControlSpace; }
    // The core number of a memory or control space.
    static uint8_t CoreOf(uint32_t space) { return static_cast<uint8_t>(space & 0x3F); }

    // A write to the control word; `text` tells what the core did.
    void WriteControl(uint8_t core, uint32_t value, std::string& text);
    // The status word after the core has run on.
    uint16_t Status(uint8_t core, std::string& text);
    // The break data of a selector, with the selectors that act on the core.
    uint32_t BreakData(uint8_t core, uint16_t selector, std::string& text);
    void AddStop(uint8_t core, uint16_t address) { stops_[core].insert(address); }

private:
    uint32_t Word(uint8_t core, uint32_t address) const;
    uint32_t Pc(uint8_t core) const { return (memory_.WyxBreakData(core, 0xE0) >> 8) & 0x7FF; }
    void SetPc(uint8_t core, uint32_t pc) { memory_.SetWyxBreakData(core, 0xE0, (pc & 0x7FF) << 8); }
    void Start(uint8_t core, std::string& text);
    void Run(uint8_t core, std::string& text);
    void Hold(uint8_t core);
    void Halt(uint8_t core, uint32_t pc, std::string& text);
    // Carries out one word; answers the next program counter.
    uint32_t Execute(uint8_t core, uint32_t pc, uint32_t word);
    void SetR(uint8_t core, unsigned n, uint64_t value);
    void SetStatus(uint8_t core, uint16_t bits);

    const KyvSimChip& chip_;
    KyvSimMemory& memory_;
    std::array<bool, 256> running_{};
    std::map<uint8_t, std::set<uint16_t>> stops_;
};

} // namespace qor::kyvsim
