// The names a function's code refers to (ReferenceCollection.cpp).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace qor {

struct Function;
class LibrarySymbolSinkIf;
class PassContext;

// The symbols the function's lines name enter the symbol table (when there is one) as referenced
// by the module, and the context's referenced names unless they name one of the file's functions.
void CollectReferences(const Function& function, const std::vector<std::unique_ptr<Function>>& functions,
                       LibrarySymbolSinkIf* symbols, const std::string& moduleName, PassContext& context);

} // namespace qor
