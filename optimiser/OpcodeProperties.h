// What the optimiser knows of each opcode without looking at its operands' meaning: whether it
// is a jump (its target is kept in operand 3 and takes part in label use, flow and range
// checks), how many 16-bit words it takes, and where it takes a byte register.
#pragma once
#include "optimiser/Opcodes.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qor {

// The jump column of the property table, by opcode number.
extern const std::array<uint8_t, HighestOpcode + 1> JumpOpcodeFlags;

// 1 for jumps, 0 for every other opcode (also for numbers without a row). Asked of nearly every
// line by every walk, so it is answered in place.
inline int IsJumpOpcode(int opcode) {
    return opcode > 0 && opcode <= HighestOpcode ? JumpOpcodeFlags[static_cast<size_t>(opcode)] : 0;
}

// Size in words. Immediates up to 255 (taken unsigned) fit the short form, XRET pops up to 6
// without an extra word, RDIO/WRIO with a second operand need the long form; an operand that
// does not evaluate counts as the longer form.
int InstructionSize(int opcode, std::string_view operand1, std::string_view operand2);

// SHL, RL, RLC, SAR, SHR, RR and RRC: the shifts and rotations of one register, which take a
// byte register and read or set the carry.
bool IsShiftOrRotate(int opcode);

// False when a byte register ("R4L") stands where the instruction takes only whole registers, as
// in DJNZ, JRZ, LW, SBI or CMP: the assembler refuses such a line, so a rewrite must not make one.
bool TakesOperands(int opcode, std::string_view operand1, std::string_view operand2);

} // namespace qor
