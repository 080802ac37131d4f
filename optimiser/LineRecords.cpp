// Line records of the current function parsed from their texts, with the unknown instructions
// reported.
#include "optimiser/COptim.h"

namespace qor {

void COptim::ParseLine(Line& line) {
    if (edits.ParseLine(line))
        ReportUnknownOpcode(line);
}

void COptim::ParseLine(Line& line, const LineFieldViews& fields, const char* cutFrom, int opcode) {
    if (edits.ParseLine(line, fields, cutFrom, opcode))
        ReportUnknownOpcode(line);
}

void COptim::ReportUnknownOpcode(const Line& line) {
    reports.ReportAtPosition(false, line.sourcePosition,
                             "Unknown Opcode in Optimizer: " + std::string(line.ParsedMnemonic()));
}

} // namespace qor
