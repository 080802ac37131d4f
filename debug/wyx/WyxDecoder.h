// Where a Wyx core stops next: the instruction word at the program counter decoded far enough to
// know its successor (branches, calls, jumps through memory and registers), from the register
// shadow of the halted core and, for the forms that go through memory, the core's own words.
// A step plants its temporary break there. Also the 24-bit view of a 56-bit accumulator that the
// register compares of the QORCxxx cores use.
#pragma once
#include <cstdint>
#include <functional>

namespace qor::wyx {

struct WyxRegisters;

// A 56-bit accumulator (sign-extended in 64 bits) as the 24-bit word it saturates and rounds to:
// bits 24-47, rounded up by bit 23 unless already the largest value; out of range 0x7FFFFF or
// 0x800000 by the sign.
uint32_t SaturateWyxAccumulator(int64_t value);

struct WyxDecodeContext {
    const WyxRegisters& registers;
    // A word of the core's memory (24 bits); UnknownValue when it could not be read.
    std::function<uint32_t(uint16_t address)> readMemory;
    // On QORCxxx cores R6 and R7 enter the register compares saturated.
    bool saturateAccumulators = false;
};

// The address the core stops at after the instruction `word` at `pc`; with `over` a call returns
// to the next word first.
uint32_t NextWyxAddress(uint32_t word, uint32_t pc, const WyxDecodeContext& context, bool over);

} // namespace qor::wyx
