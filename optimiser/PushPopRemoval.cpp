// Push/pop removal: a PUSH whose register nothing touches before its POP saves nothing, so both
// go; a POP into another register becomes a register move. The pairs are found with a simulated
// stack of open pushes. The stack is emptied at every label and jump, and at calls: a POP on one
// path may belong to a PUSH whose other path keeps a POP of its own, and pairing across a join
// would unbalance the stack.
#include "optimiser/PushPopRemoval.h"

#include "common/RegisterNames.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

namespace qor {

namespace {

struct OpenPush {
    int reg;
    int line;
    bool touched;
};

} // namespace

void RemovePushPop(Function& function, RegisterFacts& facts, PassContext& context) {
    std::vector<OpenPush> stack;
    stack.reserve(16);
    std::vector<Line>& lines = function.lines;
    const auto touch = [&](int reg) {
        for (OpenPush& entry : stack)
            if (entry.reg == reg)
                entry.touched = true;
    };
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        Line& line = lines[static_cast<size_t>(i)];
        const int opcode = line.opcode;
        const bool reset = line.label || line.unknownInstruction || IsJumpOpcode(opcode) || opcode == OpXCALL ||
                           opcode == OpXRCALL || opcode == OpPseudoXCALL || opcode == OpLCALL || opcode == OpXPUSH ||
                           opcode == OpRJMP || opcode == OpRCALL || opcode == OpSCALL || opcode == OpXRET ||
                           RegisterUseOf(opcode).touchesStack;
        if (reset)
            stack.clear();
        if (line.label || opcode == OpNone)
            continue;
        const int reg = opcode == OpPUSH || opcode == OpPOP ? OperandRegister(line.operand1) : -1;
        if (opcode == OpPUSH && reg >= 0 && ParseRegisterName(line.operand1) == reg) {
            stack.push_back({reg, i, false});
            continue;
        }
        if (opcode == OpPOP) {
            if (stack.empty() || reg < 0 || ParseRegisterName(line.operand1) != reg)
                continue;
            const OpenPush top = stack.back();
            if (!top.touched) {
                context.EmptyLine(lines[static_cast<size_t>(top.line)]);
                if (top.reg == reg) {
                    context.EmptyLine(line);
                } else {
                    line.opcode = OpLW;
                    line.operand2 = RegisterName(top.reg);
                    context.RebuildLine(line);
                }
            }
            touch(reg);
            stack.pop_back();
            continue;
        }
        // What the line touches matters only to pushes still open and not yet touched.
        RegisterMask open = 0;
        for (const OpenPush& entry : stack)
            if (!entry.touched)
                open = static_cast<RegisterMask>(open | RegisterBit(entry.reg));
        if (open == 0)
            continue;
        int r1 = -1;
        int r2 = -1;
        facts.ReadRegisters(i, r1, r2, false);
        const RegisterMask mentioned = static_cast<RegisterMask>(
            facts.ReadRegisterMask(i, false) | facts.WrittenRegisterMask(i) | RegisterBit(r1) | RegisterBit(r2));
        for (int r = 0; r < 8; ++r)
            if ((open & RegisterBit(r)) && ((mentioned & RegisterBit(r)) || facts.NamesRegisterPart(i, r)))
                touch(r);
        const int pairs = facts.PairKind(i);
        if (pairs >= 1 && r1 >= 0)
            touch(r1 + 1);
        if (pairs == 2 && r2 >= 0)
            touch(r2 + 1);
    }
}

} // namespace qor
