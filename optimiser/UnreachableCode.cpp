// Unreachable code and empty statements, once per function in the write phase: a jump whose
// target is itself an SJMP goes straight to the end of the chain when that is nearer (a short
// jump must keep its reach), a jump to the very next line goes (a conditional one comes from an
// empty C statement and is reported), and the code between an SJMP and the next label, which no
// path reaches, goes too.
#include "optimiser/UnreachableCode.h"

#include "optimiser/LabelTidying.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"

#include <cstdlib>

namespace qor {

namespace {

// A label that some line carries; -1 when none does.
int DefiningLine(Function& function, const std::string& name) {
    const LabelAtom* label = function.FindLabel(name);
    return label && label->referenceCount > 0 ? label->definingLine : -1;
}

void Retarget(Line& jump, const std::string& target) {
    jump.operand3 = target;
    if (jump.opcode == OpJRZ || jump.opcode == OpJRNZ || jump.opcode == OpDJNZ)
        jump.operand2 = target;
    else if (jump.opcode != OpJBZ && jump.opcode != OpJBNZ)
        jump.operand1 = target;
}

// Whether a "$" jump may land on one of the lines first..end-1.
bool ReachedRelatively(const Function& function, PassContext& context, int first, int end) {
    // A "$" jump whose landing line cannot be told may land anywhere.
    for (int j = 0; j < static_cast<int>(function.lines.size()); ++j) {
        if (!function.lines[static_cast<size_t>(j)].operand3.starts_with('$'))
            continue;
        const int landing = context.DollarTargetLine(j);
        if (landing < 0 || (landing >= first && landing < end))
            return true;
    }
    return false;
}

} // namespace

void RemoveUnreachable(Function& function, const std::vector<std::string>& tables, PassContext& context) {
    RemoveUnusedLabels(function, tables, context);
    context.Compact();
    context.RefreshLabelLines();
    std::vector<Line>& lines = function.lines;
    const int count = static_cast<int>(lines.size());
    for (int i = 0; i < count; ++i) {
        Line& line = lines[static_cast<size_t>(i)];
        if (line.label || !IsJumpOpcode(line.opcode) || line.operand3.empty())
            continue;
        const int a = DefiningLine(function, line.operand3);
        if (a < 0 || a >= count - 1)
            continue;
        const Line& landing = lines[static_cast<size_t>(a) + 1];
        if (landing.opcode == OpSJMP) {
            const int h = DefiningLine(function, landing.operand1);
            if (h >= 0 && std::abs(h - i) < std::abs(a - i)) {
                Retarget(line, landing.operand1);
                context.RebuildLine(line);
            }
        }
        if (i + 1 >= count)
            continue;
        const Line& next = lines[static_cast<size_t>(i) + 1];
        // DJNZ also counts down: it is never a mere jump.
        if (line.opcode != OpDJNZ && next.label && next.label->name == line.operand3) {
            const bool conditional = line.opcode != OpSJMP;
            context.EmptyLine(line);
            if (conditional)
                context.ReportWarning(i, "Empty statement found, is this the intent?");
            continue;
        }
        if (line.opcode != OpSJMP || next.label)
            continue;
        int end = i + 1;
        while (end < count && !lines[static_cast<size_t>(end)].label)
            ++end;
        if (ReachedRelatively(function, context, i + 1, end))
            continue;
        bool removedCode = false;
        bool removedReturn = false;
        for (int k = i + 1; k < end; ++k) {
            Line& dead = lines[static_cast<size_t>(k)];
            if (dead.text.empty())
                continue;
            removedCode = true;
            removedReturn = removedReturn || dead.opcode == OpXRET;
            context.EmptyLine(dead);
        }
        if (end < count && lines[static_cast<size_t>(end)].label->name == line.operand1)
            context.EmptyLine(line);
        if (removedCode)
            context.ReportWarning(i + 1, std::string("Useless or unreachable code removed") +
                                             (removedReturn ? " [function never returns]" : ""));
    }
}

} // namespace qor
