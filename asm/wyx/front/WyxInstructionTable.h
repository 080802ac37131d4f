// The Wyx instruction set: 226 forms of 161 mnemonics in table order, built once from the
// data tables in WyxInstructionTable.cpp.
#pragma once
#include "asm/wyx/front/WyxInstruction.h"

#include <vector>

namespace qor {

const std::vector<WyxInstruction>& WyxInstructionTable();

} // namespace qor
