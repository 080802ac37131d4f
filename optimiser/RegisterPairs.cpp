// Two neighbouring lines that together move a 32-bit register pair on Cxxx chips. Passes that
// work on single registers leave such pairs alone, so the late steps can still fuse them into one
// 32-bit instruction.
#include "optimiser/RegisterFacts.h"

#include "common/RegisterNames.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"

namespace qor {

namespace {

// Both operands of the LW as whole registers; false for anything else (a byte half, BP, a cell).
bool CopyRegisters(const Line& line, int& destination, int& source) {
    if (line.opcode != OpLW || IsByteRegister(line.operand1) || IsByteRegister(line.operand2))
        return false;
    destination = ParseRegisterName(line.operand1);
    source = ParseRegisterName(line.operand2);
    return destination >= 0 && source >= 0;
}

} // namespace

bool RegisterFacts::IsRegisterPairLw(int index) {
    const std::vector<Line>& lines = function_->lines;
    if (index < 0 || static_cast<size_t>(index) + 1 >= lines.size())
        return false;
    int d1 = -1;
    int s1 = -1;
    int d2 = -1;
    int s2 = -1;
    if (!CopyRegisters(lines[static_cast<size_t>(index)], d1, s1) ||
        !CopyRegisters(lines[static_cast<size_t>(index) + 1], d2, s2))
        return false;
    // Low words first (LW R0,R2; LW R1,R3) or high words first (LW R1,R3; LW R0,R2).
    if (d1 % 2 == 0 && s1 % 2 == 0)
        return d2 == d1 + 1 && s2 == s1 + 1;
    if (d1 % 2 == 1 && s1 % 2 == 1)
        return d2 == d1 - 1 && s2 == s1 - 1;
    return false;
}

} // namespace qor
