// The names a function's code refers to. The writer declares exactly these as EXTRN (less the
// ones the file defines), so a name missed here is an undefined symbol in the assembly.
#include "optimiser/ReferenceCollection.h"

#include "optimiser/OptimModel.h"
#include "optimiser/OptimSinks.h"
#include "optimiser/PassContext.h"

namespace qor {

namespace {

// "_table+4" and "_far$SEGMENT$" name "_table" and "_far".
std::string ReferencedSymbol(const Line& line) {
    std::string symbol;
    if (line.operand1.starts_with('_'))
        symbol = line.operand1;
    else if (!line.operand1.empty() && line.operand2.starts_with('_'))
        symbol = line.operand2;
    else
        return {};
    symbol = symbol.substr(0, symbol.find_first_of("+-"));
    for (const char* tail : {"$SEGMENT$", "$OFFSET$"})
        symbol = symbol.substr(0, symbol.find(tail));
    return symbol;
}

} // namespace

void CollectReferences(const Function& function, const std::unordered_set<std::string>& functionNames,
                       LibrarySymbolSinkIf* symbols, const std::string& moduleName, PassContext& context) {
    for (const Line& line : function.lines) {
        const std::string symbol = ReferencedSymbol(line);
        if (symbol.empty())
            continue;
        if (symbols)
            symbols->AddSymbol(symbol, {}, moduleName, false, {});
        // A jump to a function's own label (a label run merged into it) names no outside symbol.
        if (!functionNames.contains(symbol))
            context.AddReference(symbol);
    }
}

} // namespace qor
