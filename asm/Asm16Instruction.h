// The Kyv instruction record: one mnemonic form with the chip classes it applies to, its
// size class, its instruction-word template and the operand lists it accepts. The keyword
// trie keeps, per mnemonic, the applicable records in table order.
#pragma once
#include <cstdint>
#include <span>

namespace qor {

struct Asm16OperandEntry {
    char token[8];
    uint32_t bits;  // for the expression token "p": the field code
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

// The Kyv instruction table, in table order. It is defined with the instruction set; until
// then it holds no records and only the directive keywords are known.
std::span<const Asm16Instruction> Asm16InstructionTable();

} // namespace qor
