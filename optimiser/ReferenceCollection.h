// The names a function's code refers to (ReferenceCollection.cpp).
#pragma once
#include <string>
#include <unordered_set>

namespace qor {

struct Function;
class LibrarySymbolSinkIf;
class PassContext;

// The symbols the function's lines name enter the symbol table (when there is one) as referenced
// by the module, and the context's referenced names unless they name one of the file's functions.
// functionNames: the names of the file's functions.
void CollectReferences(const Function& function, const std::unordered_set<std::string>& functionNames,
                       LibrarySymbolSinkIf* symbols, const std::string& moduleName, PassContext& context);

} // namespace qor
