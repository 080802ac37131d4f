// The Kyv instruction record: one mnemonic form with the chip classes it applies to, its
// size class, its instruction-word template and the operand lists it accepts. The keyword
// trie keeps, per mnemonic, the applicable records in table order.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qor {

struct Asm16OperandEntry {
    char token[8];
    uint32_t bits; // for the expression token "p": the field code
};

struct Asm16Instruction {
    uint32_t targetMask;
    uint32_t id;
    char mnemonic[8];
    uint32_t cSupport;
    uint32_t sizeClass;
    uint32_t wordTemplate;
    const Asm16OperandEntry* operands[3];
};

// Chip-class bits of a record's target mask (the same bits as a chip row's class mask).
namespace InstructionTarget {
inline constexpr uint32_t A42x = 0x01;
inline constexpr uint32_t B6xx = 0x02;
inline constexpr uint32_t B630 = 0x04;
inline constexpr uint32_t B7x0 = 0x08;
inline constexpr uint32_t Cxxx = 0x10;
inline constexpr uint32_t A43x = 0x20;
inline constexpr uint32_t All = 0x1000;
} // namespace InstructionTarget

// An operand list ends with the entry whose token is this text; the expression entry has
// the token "p" and the field code in its bits.
inline constexpr std::string_view OperandListEnd = "%";
inline constexpr std::string_view OperandExpressionToken = "p";

// The Kyv instruction table, in table order.
std::span<const Asm16Instruction> Asm16InstructionTable();

// The mnemonic of the long form that pass 1 may choose for a statement (LI gives LIL, XRET
// gives XRETL, ...); empty for a mnemonic without one. Case is kept as given.
std::string Asm16LongFormMnemonic(std::string_view mnemonic);

} // namespace qor
