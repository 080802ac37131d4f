// Levels 3 and 4 drop the code of functions that nothing in the program calls or names. Their
// labels stay, so the symbol remains defined for anything the table could not see.
#include "optimiser/UncalledFunctions.h"

#include "optimiser/LibrarySymbolTable.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimSinks.h"
#include "optimiser/PassContext.h"

namespace qor {

bool RemoveUncalledFunctions(const std::vector<std::unique_ptr<Function>>& functions, Function*& current,
                             LibrarySymbolSinkIf* symbols, PassContext& context) {
    // A name looks unreferenced until every object and library of the link has entered its own.
    if (!symbols || !symbols->HasWholeProgram())
        return false;
    bool changed = false;
    Function* const previous = current;
    for (const std::unique_ptr<Function>& function : functions) {
        const LibrarySymbol* entry = symbols->FindSymbol(function->name, false);
        if (!entry || entry->referenceCount != 0)
            continue;
        current = function.get();
        bool removed = false;
        for (Line& line : function->lines) {
            // Label lines carry no instruction (RebuildLine keeps them bare).
            if (line.text.empty() || line.label)
                continue;
            context.EmptyLine(line);
            removed = true;
        }
        if (!removed)
            continue;
        function->modified = true;
        changed = true;
        context.ReportWarning(0, "Uncalled function " + function->name + " removed");
    }
    current = previous;
    return changed;
}

} // namespace qor
