// Useless instruction removal, once per function in the write phase: walking up from the end,
// jumps to where control goes anyway, results nobody reads, compares nobody tests and products
// nobody takes are deleted at once. The flags are only modelled as "read before set again": an
// instruction whose flags a later jump may test stays, whichever flag it sets.
#include "optimiser/UselessCode.h"

#include "common/RegisterNames.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

#include <string>
#include <vector>

namespace qor {

namespace {

bool IsShortConditionalOrSjmp(int opcode) {
    switch (opcode) {
    case OpSJMP:
    case OpJC:
    case OpJNC:
    case OpJAE:
    case OpJB:
    case OpJZ:
    case OpJNZ:
    case OpJS:
    case OpJNS:
    case OpJRZ:
    case OpJRNZ:
        return true;
    default:
        return false;
    }
}

// The result register of a line whose only effect is that result (and the flags); -1 otherwise.
// carryKind: the result also depends on or sets the carry in a way a later line may read.
int ResultRegister(const Line& line, bool& carryKind) {
    carryKind = false;
    switch (line.opcode) {
    case OpLI:
    case OpANI:
    case OpORI:
    case OpSBI:
    case OpXRI:
    case OpLW:
    case OpAND:
    case OpOR:
    case OpSUB:
    case OpCLRW:
    case OpINCW:
    case OpDECW:
    case OpLWBS:
    case OpLX:
    case OpPseudoLX:
    case OpLXS:
    case OpNOT:
    case OpNEG:
    case OpPseudoLWBPADI:
        return ParseRegisterName(line.operand1);
    case OpADI:
    case OpADD:
    case OpSTL:
    case OpSHL:
    case OpRL:
    case OpRLC:
    case OpSAR:
    case OpSHR:
    case OpRR:
    case OpRRC:
    case OpADC:
        carryKind = true;
        return ParseRegisterName(line.operand1);
    case OpLBB:
        return ParseRegisterName(line.operand1.substr(0, 2));
    default:
        return -1;
    }
}

// When the line after the label is an SJMP, its target; else empty.
std::string NextJumpTarget(const Function& function, PassContext& context, const std::string& label) {
    const int at = context.LabelIndex(label);
    if (at < 0 || static_cast<size_t>(at) + 1 >= function.lines.size())
        return {};
    const Line& next = function.lines[static_cast<size_t>(at) + 1];
    return next.opcode == OpSJMP ? next.operand1 : std::string();
}

} // namespace

void RemoveUselessCode(Function& function, RegisterFacts& facts, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    const auto erase = [&](int index) {
        lines.erase(lines.begin() + index);
        function.modified = true;
    };
    const auto targetOf = [](const Line& jump) { return jump.operand3; };
    for (int i = static_cast<int>(lines.size()) - 1; i >= 1;) {
        if (i >= static_cast<int>(lines.size())) {
            i = static_cast<int>(lines.size()) - 1;
            continue;
        }
        Line& line = lines[static_cast<size_t>(i)];
        const Line& before = lines[static_cast<size_t>(i) - 1];
        if (line.label) {
            if (!before.label && IsShortConditionalOrSjmp(before.opcode) && targetOf(before) == line.label->name) {
                erase(i - 1);
                continue;
            }
            --i;
            continue;
        }
        if (line.isProtected || line.locked) {
            --i;
            continue;
        }
        const int opcode = line.opcode;
        if (opcode == OpCPI || opcode == OpCMP) {
            const bool untested =
                static_cast<size_t>(i) + 1 < lines.size() &&
                (lines[static_cast<size_t>(i) + 1].opcode == OpSJMP || lines[static_cast<size_t>(i) + 1].label);
            // A jump after the SJMP or behind the label could still test them.
            if (untested && !context.IsCarryUsed(i + 1)) {
                erase(i);
                continue;
            }
        } else if (opcode == OpMUL || opcode == OpUMUL || opcode == OpPseudoIMUL) {
            if (!context.IsRegisterNeeded(i + 1, 7, false) && !context.IsCarryUsed(i + 1)) {
                erase(i);
                continue;
            }
        } else if (opcode == OpSJMP) {
            const bool conditional = !before.label && IsShortConditionalOrSjmp(before.opcode);
            const std::string u = conditional ? targetOf(before) : std::string();
            if (!u.empty() && (u == line.operand1 || NextJumpTarget(function, context, u) == line.operand1)) {
                erase(i - 1);
                continue;
            }
        } else {
            bool carryKind = false;
            const int result = ResultRegister(line, carryKind);
            // Only the result may change: a post-incremented index register keeps the line.
            const bool onlyResult = result >= 0 && (facts.WrittenRegisterMask(i) & ~RegisterBit(result)) == 0;
            if (onlyResult && !context.IsCarryUsed(i + 1) && !context.IsRegisterNeeded(i + 1, result, false)) {
                erase(i);
                continue;
            }
        }
        --i;
    }
}

} // namespace qor
