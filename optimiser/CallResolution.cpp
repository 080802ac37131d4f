// The load phase's work on calls: a call of an assembler function with a register interface
// becomes a $XCALL of the name that carries its register sets, so that the passes see which
// registers the call reads and keeps.
#include "optimiser/CallResolution.h"

#include "optimiser/LibrarySymbolTable.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimSinks.h"
#include "optimiser/PassContext.h"

namespace qor {

void ResolveCallMethods(Function& function, LibrarySymbolSinkIf& symbols, const std::string& moduleName,
                        PassContext& context) {
    for (int index = 0; index < static_cast<int>(function.lines.size()); ++index) {
        Line& line = function.lines[static_cast<size_t>(index)];
        if (line.opcode != OpXCALL)
            continue;
        const std::string callee = line.operand1;
        const LibrarySymbol* entry = symbols.FindSymbol(callee, true);
        if (!entry)
            continue;
        if (entry->name != callee) {
            const std::string full = entry->name;
            line.opcode = OpPseudoXCALL;
            line.operand1 = full;
            context.RebuildLine(line);
            function.modified = true;
            symbols.AddSymbol(full, {}, moduleName, false, {});
            continue;
        }
        symbols.AddSymbol(callee, {}, moduleName, false, {});
        // An assembler function declared with one underscore too few: the C name the compiler
        // calls is defined, yet the register-interface routine is probably the one meant.
        if (symbols.FindSymbol("_" + callee, false))
            context.ReportWarning(index, callee + ": XCALL method found, check LFUNC name");
    }
}

} // namespace qor
