// Jump range fixing, at the end of every function's write phase. Short jumps reach from 127 words
// back to 128 words forward of their own address; once the passes have moved and removed code,
// the word addresses are counted again and every short jump out of reach gets a long form. A
// long form is longer, so one change can push other jumps out of reach: the caller repeats the
// step until it changes nothing.
#include "optimiser/JumpRanges.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"

#include <unordered_map>

namespace qor {

namespace {

bool IsLongJump(int opcode) {
    return opcode == OpLJMP || opcode == OpJE || opcode == OpJNE || opcode == OpJAS || opcode == OpJAES ||
           opcode == OpJBS || opcode == OpJBES;
}

// The operand that shows a jump's target (JBZ/JBNZ show it as operand 3 alone).
std::string* TargetOperand(Line& jump) {
    if (jump.opcode == OpJRZ || jump.opcode == OpJRNZ || jump.opcode == OpDJNZ)
        return &jump.operand2;
    if (jump.opcode == OpJBZ || jump.opcode == OpJBNZ)
        return &jump.operand3;
    return &jump.operand1;
}

void SetTarget(Line& jump, const std::string& target) {
    *TargetOperand(jump) = target;
    jump.operand3 = target;
}

void MakeLongJump(Line& jump, const std::string& target) {
    jump.opcode = OpLJMP;
    jump.operand1 = target;
    jump.operand2.clear();
    jump.operand3 = target;
}

// An instruction the table does not size may be long: counting it long only makes a jump long
// that could have stayed short.
int WordsOf(const Line& line) {
    if (line.label)
        return 0;
    if (line.unknownInstruction)
        return 2;
    return InstructionSize(line.opcode, line.operand1, line.operand2);
}

// The opposite condition of a short conditional jump; OpERROR for any other opcode.
int InverseJump(int opcode) {
    switch (opcode) {
    case OpJC:
        return OpJNC;
    case OpJNC:
        return OpJC;
    case OpJAE:
        return OpJB;
    case OpJB:
        return OpJAE;
    case OpJZ:
        return OpJNZ;
    case OpJNZ:
        return OpJZ;
    case OpJS:
        return OpJNS;
    case OpJNS:
        return OpJS;
    case OpJRZ:
        return OpJRNZ;
    case OpJRNZ:
        return OpJRZ;
    case OpJBZ:
        return OpJBNZ;
    case OpJBNZ:
        return OpJBZ;
    default:
        return OpERROR;
    }
}

} // namespace

bool FixJumpRanges(Function& function, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    std::unordered_map<std::string, int> labelAddress;
    int address = 0;
    for (Line& line : lines) {
        line.wordAddress = address;
        if (line.label)
            labelAddress.emplace(line.label->name, address);
        address += WordsOf(line);
    }
    const auto known = [&](const Line& line) {
        return !line.operand3.empty() && !line.operand3.starts_with('$') && labelAddress.contains(line.operand3);
    };
    bool changed = false;
    for (int a = 0; a < static_cast<int>(lines.size()); ++a) {
        Line* jump = &lines[static_cast<size_t>(a)];
        if (jump->label || !IsJumpOpcode(jump->opcode) || IsLongJump(jump->opcode) || !known(*jump))
            continue;
        const std::string target = jump->operand3;
        const int distance = labelAddress.at(target) - jump->wordAddress;
        if (distance >= -127 && distance <= 128)
            continue;
        changed = true;
        if (jump->opcode == OpSJMP) {
            MakeLongJump(*jump, target);
            context.RebuildLine(*jump);
            continue;
        }
        if (context.isCxxx && (jump->opcode == OpJZ || jump->opcode == OpJNZ)) {
            jump->opcode = jump->opcode == OpJZ ? OpJE : OpJNE;
            context.RebuildLine(*jump);
            continue;
        }
        if (jump->opcode == OpDJNZ) {
            // The count goes down as before; a taken DJNZ lands on the long jump, the fall-through
            // steps over it.
            SetTarget(*jump, "$+2");
            context.RebuildLine(*jump);
            int at = a + 1;
            context.InsertInstruction(at, OpSJMP, "$+3", {}, jump->isProtected);
            context.InsertInstruction(at, OpLJMP, target, {}, false);
            a = at - 1;
            continue;
        }
        Line* next = a + 1 < static_cast<int>(lines.size()) ? &lines[static_cast<size_t>(a) + 1] : nullptr;
        const bool nextIsJump =
            next && !next->label && IsJumpOpcode(next->opcode) && next->opcode != OpLJMP && known(*next);
        if (nextIsJump && next->opcode == OpSJMP) {
            // JC far / SJMP near: JNC near / LJMP far.
            const std::string nearTarget = next->operand1;
            if (*TargetOperand(*jump) == nearTarget) {
                context.EmptyLine(*jump);
            } else {
                jump->opcode = InverseJump(jump->opcode);
                SetTarget(*jump, nearTarget);
                context.RebuildLine(*jump);
            }
            MakeLongJump(*next, target);
            context.RebuildLine(*next);
            ++a;
            continue;
        }
        const int inverse = InverseJump(jump->opcode);
        if (inverse == OpERROR)
            continue;
        const bool registerForm = jump->opcode == OpJRZ || jump->opcode == OpJRNZ;
        const bool bitForm = jump->opcode == OpJBZ || jump->opcode == OpJBNZ;
        const std::string operand1 = jump->operand1;
        const std::string operand2 = jump->operand2;
        const bool sharedTarget = nextIsJump && next->operand3 == target;
        int at = a;
        context.InsertInstruction(at, inverse, registerForm || bitForm ? operand1 : "$+3",
                                  registerForm ? "$+3"
                                  : bitForm    ? operand2
                                               : std::string(),
                                  false);
        if (bitForm)
            SetTarget(lines[static_cast<size_t>(at) - 1], "$+3");
        context.RebuildLine(lines[static_cast<size_t>(at) - 1]);
        jump = &lines[static_cast<size_t>(at)];
        MakeLongJump(*jump, target);
        context.RebuildLine(*jump);
        if (sharedTarget) {
            // The next jump to the same far place goes back to the long jump.
            Line& shared = lines[static_cast<size_t>(at) + 1];
            SetTarget(shared, "$-2");
            context.RebuildLine(shared);
        }
        a = at;
    }
    return changed;
}

} // namespace qor
