// One accepted form of a Wyx instruction: the chip classes that have it, its mnemonic, the
// 24-bit opcode template with every operand field zero, and the operand lists of its three
// operands. A list entry is a register or addressing form written out (its bits are ORed into
// the word), the empty token (the operand may be omitted), "p" (an expression; bits = the field
// code of the encoder) or "*p" ('*' and an expression). Every list ends with the entry "%".
// A form whose first two lists are null takes its operands in the vector syntax: the bits of
// its third list's "%" entry are 4-bit operand codes, the first operand lowest, ended by 0.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct WyxOperandEntry {
    std::string token;
    uint32_t bits = 0;
};

using WyxOperandList = std::vector<WyxOperandEntry>;

inline constexpr uint32_t WyxAllTargets = 0x1000;

struct WyxInstruction {
    uint32_t targetMask = 0;
    std::string mnemonic;
    uint32_t opcodeTemplate = 0;
    std::array<const WyxOperandList*, 3> operands{};

    bool IsVectorForm() const { return operands[0] == nullptr && operands[1] == nullptr; }
    // The vector operand codes (valid for a vector form).
    uint32_t VectorSyntax() const { return operands[2] ? operands[2]->back().bits : 0; }
};

} // namespace qor
