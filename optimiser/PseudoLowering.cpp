// The optimiser's pseudo-instructions and its internal forms turned back into instructions the
// assembler takes: the write phase runs it on every function, with or without optimisation.
#include "optimiser/PseudoLowering.h"

#include "common/Numbers.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"

namespace qor {

namespace {

// The loader holds "SBI R,n" as "ADI R,-n"; the short immediate form only takes 0 to 255. A
// symbol the loader negated ("SBI R,_size" held as "ADI R,-_size") goes back to SBI as well:
// the assembler cannot negate a relocatable symbol. SBI has no byte form: a byte register keeps
// its ADI.
bool LowerNegativeAdd(Line& line) {
    if (!TakesOperands(OpSBI, line.operand1, {}))
        return false;
    int32_t value = 0;
    if (EvalNumber(line.operand2, value)) {
        if (value < -255 || value > -1)
            return false;
        line.operand2 = IntToString(-value);
    } else if (line.operand2.size() > 1 && line.operand2[0] == '-' &&
               line.operand2.find_first_of("+-", 1) == std::string::npos) {
        line.operand2.erase(0, 1);
    } else {
        return false;
    }
    line.opcode = OpSBI;
    return true;
}

} // namespace

bool LowerPseudoInstructions(Function& function, PassContext& context) {
    bool changed = false;
    std::vector<Line>& lines = function.lines;
    // Each frame address load gets its add behind it; the walk never looks at another line, so
    // the adds are inserted together at the end.
    std::vector<PendingLine> inserted;
    for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
        Line& line = lines[static_cast<size_t>(index)];
        switch (line.opcode) {
        case OpADI:
            if (!LowerNegativeAdd(line))
                continue;
            context.RebuildLine(line);
            break;
        case OpPseudoLX:
        case OpPseudoSTX:
        case OpPseudoXCALL:
            line.opcode = line.opcode == OpPseudoLX ? OpLX : line.opcode == OpPseudoSTX ? OpSTX : OpLCALL;
            context.RebuildLine(line);
            break;
        case OpLW:
            if (line.operand1 != line.operand2)
                continue;
            context.EmptyLine(line);
            break;
        case OpPseudoLWBPADI: {
            const std::string reg = line.operand1;
            std::string offset = line.operand2;
            line.opcode = OpLW;
            line.operand2 = "BP";
            context.RebuildLine(line);
            int32_t value = 0;
            const bool number = EvalNumber(offset, value);
            if (number && value == 0)
                break;
            int opcode = OpADI;
            if (number && value < 0) {
                opcode = OpSBI;
                offset = IntToString(static_cast<int32_t>(0u - static_cast<uint32_t>(value)));
            } else if (!number && offset.starts_with('-')) {
                opcode = OpSBI;
                offset.erase(0, 1);
            }
            inserted.push_back({index + 1, context.MakeInstruction(index + 1, opcode, reg, offset, line.isProtected)});
            break;
        }
        default:
            continue;
        }
        changed = true;
        function.modified = true;
    }
    context.InsertLines(inserted);
    return changed;
}

bool RewriteLongAccess(Function& function) {
    bool changed = false;
    for (Line& line : function.lines) {
        if ((line.opcode != OpLXL && line.opcode != OpSTXL) || line.operand2.size() < 4)
            continue;
        // "DP0+R1" names the page register and the index register apart in the assembler's form.
        line.text = std::string(line.opcode == OpLXL ? " LXA " : " STXA ") + line.operand1 + "," +
                    line.operand2.substr(0, 3) + "," + line.operand2.substr(4);
        changed = true;
        function.modified = true;
    }
    return changed;
}

} // namespace qor
