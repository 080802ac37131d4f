// Encoding of one Wyx instruction statement into its 24-bit word: the operands are classified
// (expression, '*' expression, or register text), matched against the forms of the mnemonic,
// and each expression operand becomes its field through GenField with a range check. Every
// statement gives exactly one word, matched or not; problems are reported through the link as
// errors and never stop the assembly.
#pragma once
#include "asm/wyx/front/WyxAssemblerLink.h"
#include "asm/wyx/front/WyxInstructionIndex.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The field bits of an evaluated operand for a field code (0 to 31), for the statement at the
// location. Reads the chip class, the sync-bus register count and the location counter (the
// instruction's address, for jump distances) from the link's state.
uint32_t GenField(WyxAssemblerLink& link, const WyxSourceLocation& at, int fieldCode, int32_t value,
                  int32_t relocationClass);

// The word of an instruction statement: operands are the operand texts of SplitStatement
// (only the first three are looked at in the regular syntax) and operandCount its result.
// Leaves the pending relocation of the operand that carries one. Problems are reported at the
// statement's location.
uint32_t EncodeInstruction(WyxAssemblerLink& link, const WyxSourceLocation& at, const WyxInstructionIndex& index,
                           std::string_view mnemonic, const std::vector<std::string>& operands, int operandCount);

} // namespace qor
