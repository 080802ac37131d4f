// What the optimiser knows of each opcode without looking at its operands' meaning: whether it
// is a jump (its target is kept in operand 3 and takes part in label use, flow and range
// checks) and how many 16-bit words it takes.
#pragma once
#include <string_view>

namespace qor {

// 1 for jumps, 0 for every other opcode (also for numbers without a row).
int IsJumpOpcode(int opcode);

// Size in words. Immediates up to 255 (taken unsigned) fit the short form, XRET pops up to 6
// without an extra word, RDIO/WRIO with a second operand need the long form; an operand that
// does not evaluate counts as the longer form.
int InstructionSize(int opcode, std::string_view operand1, std::string_view operand2);

} // namespace qor
