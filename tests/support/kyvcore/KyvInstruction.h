// A decoded Kyv instruction: its op and up to three operands in the forms the addressing modes
// give them. The front ends (assembler text, machine words) fill it; the core executes it.
#pragma once
#include "tests/support/kyvcore/KyvOps.h"

#include <array>
#include <cstdint>

namespace qor::kyv {

enum class OperandKind : uint8_t {
    None,
    // A word register R0-R7 (number).
    Register,
    // A byte half of R4-R7 (number 4-7 and high).
    ByteRegister,
    // A register pair DR0-DR7 (number: the internal-RAM address of its low word).
    Pair,
    // A number (value).
    Immediate,
    // A word of internal RAM addressed directly (value: the address); R0-R7 are words 0-7.
    Iram,
    // DP0 or DP1 (number 0 or 1), optionally with an index register (index 1-3, post-increment)
    // and a displacement (value).
    DataPointer,
    // BP plus an offset (value).
    Frame,
    // The 32-bit address a register pair holds (number: the pair's low-word address), optionally
    // plus an offset register (index 1-7) and a displacement (value).
    Indexed,
    // A code address (value): jump and call targets.
    CodeAddress,
};

struct Operand {
    OperandKind kind = OperandKind::None;
    int32_t value = 0;
    uint8_t number = 0;
    uint8_t index = 0;
    bool high = false;
    bool postIncrement = false;
};

struct Instruction {
    Op op = Op::DW;
    std::array<Operand, 3> operands{};
    // Words the instruction takes.
    uint8_t size = 1;
};

} // namespace qor::kyv
