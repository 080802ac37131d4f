// The compiler loads a constant into a scratch register and uses it once as the second operand
// of a compare, an addition, an AND or an OR. The constant goes into the using instruction's
// immediate form and the load goes. R1-R3 hold register variables and are never taken.
//
// The scan for the use ends at every label, "X" joins too: a jump to the label brings the
// register's value from another path (the two ends of an intrinsic's expansion, a compiler's or
// a hand-written join), so a use behind it is no use of this load alone. A protected load (the
// values an intrinsic's expansion leaves) is never taken.
#include "optimiser/CompareImmediate.h"

#include "common/RegisterNames.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"

namespace qor {

namespace {

int ImmediateForm(int opcode) {
    switch (opcode) {
    case OpCMP:
        return OpCPI;
    case OpADD:
        return OpADI;
    case OpAND:
        return OpANI;
    case OpOR:
        return OpORI;
    default:
        return OpNone;
    }
}

int WordOrPairRegister(const std::string& operand) {
    return IsByteRegister(operand) ? -1 : OperandRegister(operand);
}

} // namespace

bool MergeCompareImmediate(Function& function, RegisterFacts& facts, PassContext& context) {
    std::vector<Line>& lines = function.lines;
    const int count = static_cast<int>(lines.size());
    bool changed = false;
    for (int k = 0; k < count; ++k) {
        const Line& load = lines[static_cast<size_t>(k)];
        const int e = WordOrPairRegister(load.operand1);
        if (load.opcode != OpLI || load.locked || load.isProtected || e < 0 || (e >= 1 && e <= 3) ||
            load.operand2.empty())
            continue;
        int user = -1;
        int uses = 0;
        bool apply = false;
        for (int i = k + 1; i < count; ++i) {
            const Line& line = lines[static_cast<size_t>(i)];
            if (line.label || line.opcode == OpXCALL || line.opcode == OpXRCALL || facts.IsRegisterReturn(i) ||
                (line.opcode == OpXRET && e != 0) || facts.LoadsRegister(i, e)) {
                apply = true;
                break;
            }
            if (line.opcode == OpPseudoXCALL && facts.CallReads(i, e))
                break;
            if (facts.ReadsRegister(i, e, false) || facts.NamesRegisterPart(i, e)) {
                if (ImmediateForm(line.opcode) != OpNone)
                    user = i;
                if (++uses > 1)
                    break;
            }
            if (line.opcode == OpPseudoXCALL && !facts.CallPreserves(i, e))
                break;
        }
        if (!apply || uses != 1 || user < 0)
            continue;
        Line& h = lines[static_cast<size_t>(user)];
        if (h.locked || h.unknownInstruction)
            continue;
        const int a = WordOrPairRegister(h.operand1);
        const int b = WordOrPairRegister(h.operand2);
        // The constant replaces the register only where nothing later reads what the load left
        // in it (a jump from between may reach code that does).
        if (a < 0 || b < 0 || context.IsRegisterNeeded(user + 1, e, true))
            continue;
        const int immediate = ImmediateForm(h.opcode);
        if (b == e && a != e) {
            h.opcode = immediate;
            h.operand2 = load.operand2;
        } else if (a == e && b != e && immediate == OpCPI && user + 2 < count &&
                   (lines[static_cast<size_t>(user) + 1].opcode == OpJZ ||
                    lines[static_cast<size_t>(user) + 1].opcode == OpJNZ) &&
                   !IsJumpOpcode(lines[static_cast<size_t>(user) + 2].opcode) &&
                   lines[static_cast<size_t>(user) + 2].operand3.empty()) {
            // Equality does not care which side each operand is on.
            h.opcode = OpCPI;
            h.operand1 = RegisterName(b);
            h.operand2 = load.operand2;
        } else {
            continue;
        }
        context.RebuildLine(h);
        context.EmptyLine(lines[static_cast<size_t>(k)]);
        changed = true;
    }
    if (changed)
        function.modified = true;
    return changed;
}

} // namespace qor
