// Line records of the current function parsed from their texts, with the unknown instructions
// reported.
#include "optimiser/COptim.h"

namespace qor {

void COptim::ParseLine(Line& line) {
    if (edits.ParseLine(line))
        ReportUnknownOpcode(line);
}

void COptim::ParseLine(Line& line, const LineFieldViews& fields, int opcode) {
    if (edits.ParseLine(line, fields, opcode))
        ReportUnknownOpcode(line);
}

void COptim::ReportUnknownOpcode(const Line& line) {
    reports.ReportAtPosition(false, line.sourcePosition, "Unknown Opcode in Optimizer: " + line.parsed.mnemonic);
}

} // namespace qor
