// The Kyv instruction table. The instruction set fills it; the frame only loads what is here.
#include "asm/Asm16Instruction.h"

namespace qor {

std::span<const Asm16Instruction> Asm16InstructionTable()
{
    return {};
}

} // namespace qor
