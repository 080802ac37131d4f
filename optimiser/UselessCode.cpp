// Useless instruction removal, once per function in the write phase: walking up from the end,
// jumps to where control goes anyway, results nobody reads, compares nobody tests and products
// nobody takes are deleted. The flags are only modelled as "read before set again": an
// instruction whose flags a later jump may test stays, whichever flag it sets.
#include "optimiser/UselessCode.h"

#include "common/RegisterNames.h"
#include "optimiser/OpcodeProperties.h"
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
    carryKind = IsShiftOrRotate(line.opcode);
    if (carryKind)
        return ParseRegisterName(line.operand1);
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
    case OpADC:
        carryKind = true;
        return ParseRegisterName(line.operand1);
    case OpLBB:
        return ParseRegisterName(line.operand1.substr(0, 2));
    default:
        return -1;
    }
}

} // namespace

void RemoveUselessCode(Function& function, RegisterFacts& facts, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    const int count = static_cast<int>(lines.size());
    // A removed line is emptied in place and dropped from the chain of the lines left, and all of
    // them leave the function together at the end: erasing each at once moved every line behind
    // it and made the liveness queries index the labels' lines again. An emptied line is passed
    // over by every walk the queries make, so they answer as if it were gone.
    std::vector<int> previous(static_cast<size_t>(count));
    std::vector<int> next(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        previous[static_cast<size_t>(k)] = k - 1;
        next[static_cast<size_t>(k)] = k + 1;
    }
    std::vector<char> removed(static_cast<size_t>(count), 0);
    bool anyRemoved = false;
    // Removes the line and answers the line after it, or the one above it when it was the last.
    const auto erase = [&](int index) {
        context.EmptyLine(lines[static_cast<size_t>(index)]);
        removed[static_cast<size_t>(index)] = 1;
        anyRemoved = true;
        const int above = previous[static_cast<size_t>(index)];
        const int below = next[static_cast<size_t>(index)];
        if (above >= 0)
            next[static_cast<size_t>(above)] = below;
        if (below < count)
            previous[static_cast<size_t>(below)] = above;
        return below < count ? below : above;
    };
    const auto targetOf = [](const Line& jump) { return jump.operand3; };
    // When the line after the label is an SJMP, its target; else empty.
    const auto nextJumpTarget = [&](const std::string& label) {
        const int at = context.LabelIndex(label);
        if (at < 0 || at >= count)
            return std::string();
        const int after = next[static_cast<size_t>(at)];
        if (after >= count)
            return std::string();
        const Line& line = lines[static_cast<size_t>(after)];
        return line.opcode == OpSJMP ? line.operand1 : std::string();
    };
    for (int i = count - 1; i >= 0 && previous[static_cast<size_t>(i)] >= 0;) {
        Line& line = lines[static_cast<size_t>(i)];
        const int above = previous[static_cast<size_t>(i)];
        const int below = next[static_cast<size_t>(i)];
        const Line& before = lines[static_cast<size_t>(above)];
        if (line.label) {
            if (!before.label && IsShortConditionalOrSjmp(before.opcode) && targetOf(before) == line.label->name) {
                // The line after this one is looked at again: it has a new line above it.
                erase(above);
                i = below < count ? below : i;
                continue;
            }
            i = above;
            continue;
        }
        if (line.isProtected || line.locked) {
            i = above;
            continue;
        }
        const int opcode = line.opcode;
        if (opcode == OpCPI || opcode == OpCMP) {
            const bool untested = below < count && (lines[static_cast<size_t>(below)].opcode == OpSJMP ||
                                                    lines[static_cast<size_t>(below)].label);
            // A jump after the SJMP or behind the label could still test them.
            if (untested && !context.IsCarryUsed(below)) {
                i = erase(i);
                continue;
            }
        } else if (opcode == OpMUL || opcode == OpUMUL || opcode == OpPseudoIMUL) {
            if (!context.IsRegisterNeeded(below, 7, false) && !context.IsCarryUsed(below)) {
                i = erase(i);
                continue;
            }
        } else if (opcode == OpSJMP) {
            const bool conditional = !before.label && IsShortConditionalOrSjmp(before.opcode);
            const std::string u = conditional ? targetOf(before) : std::string();
            if (!u.empty() && (u == line.operand1 || nextJumpTarget(u) == line.operand1)) {
                // The line after this one is looked at again: it has a new line above it.
                erase(above);
                i = below < count ? below : i;
                continue;
            }
        } else {
            bool carryKind = false;
            const int result = ResultRegister(line, carryKind);
            // Only the result may change: a post-incremented index register keeps the line.
            const bool onlyResult = result >= 0 && (facts.WrittenRegisterMask(i) & ~RegisterBit(result)) == 0;
            // The result is mostly needed: asking that first mostly spares the carry question.
            if (onlyResult && !context.IsRegisterNeeded(below, result, false) && !context.IsCarryUsed(below)) {
                i = erase(i);
                continue;
            }
        }
        i = above;
    }
    if (!anyRemoved)
        return;
    size_t kept = 0;
    for (size_t k = 0; k < lines.size(); ++k)
        if (!removed[k]) {
            if (kept != k)
                lines[kept] = std::move(lines[k]);
            ++kept;
        }
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(kept), lines.end());
    function.modified = true;
}

} // namespace qor
