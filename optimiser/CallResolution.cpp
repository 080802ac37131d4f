// The load phase's work on calls: a call of an assembler function with a register interface
// becomes a $XCALL of the name that carries its register sets, so that the passes see which
// registers the call reads and keeps.
#include "optimiser/COptim.h"

#include "optimiser/LibrarySymbolTable.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimSinks.h"

namespace qor {

void COptim::ResolveCallMethods() {
    if (!symbols_)
        return;
    for (int index = 0; index < static_cast<int>(current->lines.size()); ++index) {
        Line& line = current->lines[static_cast<size_t>(index)];
        if (line.opcode != OpXCALL)
            continue;
        const std::string callee = line.operand1;
        const LibrarySymbol* entry = symbols_->FindSymbol(callee, true);
        if (!entry)
            continue;
        if (entry->name != callee) {
            const std::string full = entry->name;
            line.opcode = OpPseudoXCALL;
            line.operand1 = full;
            edits.RebuildLine(line);
            current->modified = true;
            symbols_->AddSymbol(full, {}, moduleName, false, {});
            continue;
        }
        symbols_->AddSymbol(callee, {}, moduleName, false, {});
        // An assembler function declared with one underscore too few: the C name the compiler
        // calls is defined, yet the register-interface routine is probably the one meant.
        if (symbols_->FindSymbol("_" + callee, false))
            reports.ReportWarning(index, callee + ": XCALL method found, check LFUNC name");
    }
}

} // namespace qor
