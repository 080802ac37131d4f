// Line records of the current function parsed from their texts, with the unknown instructions
// reported, and the size of a function's lines.
#include "optimiser/COptim.h"

#include "optimiser/OpcodeProperties.h"

namespace qor {

void COptim::ParseLine(Line& line) {
    if (edits.ParseLine(line))
        ReportAtPosition(false, line.sourcePosition, "Unknown Opcode in Optimizer: " + line.parsed.mnemonic);
}

void COptim::ParseLineAt(int index) {
    ParseLine(current->lines[index]);
}

int COptim::FunctionSize(const Function& function) {
    int size = 0;
    for (const Line& line : function.lines) {
        const LineFields fields = SplitLine(line.text);
        // The callee word behind an emulated XCALL is code too.
        size += fields.mnemonic == "DW"
                    ? 1
                    : InstructionSize(LookupOpcode(fields.mnemonic), fields.operand1, fields.operand2);
    }
    return size;
}

} // namespace qor
