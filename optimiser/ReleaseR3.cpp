// Freeing R3 for frame addressing: each stretch of code that loads R3 gets another register for
// it. The new register must be free for the whole stretch (nothing in it reads or writes it, no
// call in it changes it, and its old value is not needed behind the stretch), and R3's value
// must not be needed behind the stretch, or the rename would change what the code computes.
#include "optimiser/ReleaseR3.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

#include <algorithm>

namespace qor {

namespace {

bool EndsStretch(const RegisterFacts& facts, const Line& line, int index) {
    // Only an RJMP can be the return through a register.
    return (line.label && !line.label->name.starts_with('X')) || line.opcode == OpXCALL || line.opcode == OpXRCALL ||
           (line.opcode == OpRJMP && facts.IsRegisterReturn(index));
}

// The stretch from the line that loads R3; false when no register can take it.
bool ReleaseR3Stretch(int start, int& end, Function& function, RegisterFacts& facts, PassContext& context) {
    const int count = static_cast<int>(function.lines.size());
    const int last = count - 1;
    RegisterMask used = 0;
    bool indexUse = false;
    end = start;
    for (; end < last; ++end) {
        const Line& line = function.lines[static_cast<size_t>(end)];
        if (end > start && EndsStretch(facts, line, end))
            break;
        const RegisterMask touched = facts.ReadRegisterMask(end, false) | facts.WrittenRegisterMask(end);
        used |= touched;
        // R3 inside a pair, as a whole or as its second half, cannot be renamed alone.
        if (facts.PairUsesRegister(end, 3))
            return false;
        if ((line.opcode == OpLX || line.opcode == OpSTX || line.opcode == OpPseudoLX || line.opcode == OpPseudoSTX) &&
            IndexRegister(line.operand2) == 3)
            indexUse = true;
        // R3 used without being named (a callee's parameter, a quad, a call that changes it)
        // cannot move to another register by renaming operands.
        if ((touched & RegisterBit(3)) && OperandRegister(line.operand1) != 3 && OperandRegister(line.operand2) != 3 &&
            IndexRegister(line.operand2) != 3)
            return false;
    }
    // Whatever R3 holds at the end of the stretch stays R3's for the code behind it.
    if (context.IsRegisterNeeded(end, 3, false))
        return false;
    int replacement = -1;
    const auto usable = [&](int reg) {
        return !(used & RegisterBit(reg)) && !context.IsRegisterNeeded(start, reg, false);
    };
    if (indexUse) {
        for (int reg : {1, 2})
            if (usable(reg)) {
                replacement = reg;
                break;
            }
    } else {
        for (int reg = 7; reg >= 0 && replacement < 0; --reg)
            if (reg != 3 && usable(reg))
                replacement = reg;
    }
    if (replacement < 0)
        return false;
    const std::string name = RegisterName(replacement);
    const std::string r3 = "R3";
    for (int i = start; i < end; ++i) {
        Line& line = function.lines[static_cast<size_t>(i)];
        // Most lines of the stretch do not name R3: the rename would give their operands back.
        if (!OperandNamesRegister(line.operand1, 3) && !OperandNamesRegister(line.operand2, 3))
            continue;
        const std::string operand1 = RenameInOperand(line.operand1, r3, name);
        const std::string operand2 = RenameInOperand(line.operand2, r3, name);
        if (operand1 != line.operand1 || operand2 != line.operand2) {
            line.operand1 = operand1;
            line.operand2 = operand2;
            context.RebuildLine(line);
            function.modified = true;
        }
    }
    return true;
}

} // namespace

bool ReleaseR3(Function& function, RegisterFacts& facts, PassContext& context) {
    for (int i = 0; i < static_cast<int>(function.lines.size()); ++i) {
        if (facts.LoadedRegister(i) != 3)
            continue;
        int end = i;
        if (!ReleaseR3Stretch(i, end, function, facts, context))
            return false;
        i = std::max(i, end - 1);
    }
    return true;
}

} // namespace qor
