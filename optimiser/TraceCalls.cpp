// The trace call check of the write phase: C code calls the trace library through fixed entry
// points whose names carry the registers each entry reads and keeps. Every such call is checked
// against the contract this IDE decodes, a library of the older call form is reported, R7 is
// preloaded with -1 and the call is marked with the label the Kyv assembler expands into the
// trace record of the C source line.
#include "optimiser/TraceCalls.h"

#include "asm/kyv/passes/CTraceMarker.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/PassContext.h"

#include <array>

namespace qor {

namespace {

struct TraceEntry {
    std::string_view prefix;
    std::string_view expected;
};

constexpr std::array<TraceEntry, 3> TraceEntries = {{
    {"___trace_entryC", "___trace_entryC$R7R2$R1R3"},
    {"___trace_entryAS", "___trace_entryAS$R7R5R4$R0R1R2R3R4R5R6"},
    {"___trace_entryS", "___trace_entryS$R7R5R4$R0R1R2R3R4R5R6"},
}};

} // namespace

void CheckTraceCalls(Function& function, PassContext& context) {
    if (!context.traceActive)
        return;
    std::vector<Line>& lines = function.lines;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (line.text == " XCALL ___trace_entryC" || line.text == " DW ___trace_entryC") {
            context.ReportError(i, "libtrace.a is not up to date [no LCALL method found]");
            return;
        }
        if (line.opcode != OpPseudoXCALL && line.opcode != OpLCALL)
            continue;
        const std::string callee = line.operand1;
        const TraceEntry* entry = nullptr;
        for (const TraceEntry& candidate : TraceEntries)
            if (callee.starts_with(candidate.prefix)) {
                entry = &candidate;
                break;
            }
        if (!entry)
            continue;
        if (callee != entry->expected) {
            context.ReportError(i,
                                "Invalid trace call, expected: " + std::string(entry->expected) + ", found: " + callee);
            return;
        }
        const Line* before = i > 0 ? &lines[static_cast<size_t>(i) - 1] : nullptr;
        if (!before || before->opcode != OpLI || before->operand1 != "R7" || before->operand2 != "-1")
            context.InsertInstruction(i, OpLI, "R7", "-1", false);
        // A label line, so that no later rebuild of the line can lose its text.
        context.InsertLabel(i, std::string(CTraceMarker));
    }
}

} // namespace qor
