// Levels 3 and 4 drop the code of functions that nothing in the program calls or names. Their
// labels stay, so the symbol remains defined for anything the table could not see.
#include "optimiser/COptim.h"

#include "optimiser/LibrarySymbolTable.h"
#include "optimiser/OptimSinks.h"

namespace qor {

bool COptim::RemoveUncalledFunctions() {
    // A name looks unreferenced until every object and library of the link has entered its own.
    if (!symbols_ || !symbols_->HasWholeProgram())
        return false;
    bool changed = false;
    Function* const previous = current;
    for (const std::unique_ptr<Function>& function : functions) {
        const LibrarySymbol* entry = symbols_->FindSymbol(function->name, false);
        if (!entry || entry->referenceCount != 0)
            continue;
        current = function.get();
        bool removed = false;
        for (Line& line : function->lines) {
            // Label lines carry no instruction (RebuildLine keeps them bare).
            if (line.text.empty() || line.label)
                continue;
            edits.EmptyLine(line);
            removed = true;
        }
        if (!removed)
            continue;
        function->modified = true;
        changed = true;
        reports.ReportWarning(0, "Uncalled function " + function->name + " removed");
    }
    current = previous;
    return changed;
}

} // namespace qor
