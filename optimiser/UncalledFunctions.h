// The removal of the functions the program never calls (UncalledFunctions.cpp).
#pragma once
#include <memory>
#include <vector>

namespace qor {

struct Function;
class LibrarySymbolSinkIf;
class PassContext;

// Functions the whole program never refers to keep only their labels; nothing happens while the
// symbol table (may be null) has not seen every object and library of the link. current is the
// optimiser's pointer to the function the context works on: it points at each removed function
// while its lines go, and at its old function again afterwards.
bool RemoveUncalledFunctions(const std::vector<std::unique_ptr<Function>>& functions, Function*& current,
                             LibrarySymbolSinkIf* symbols, PassContext& context);

} // namespace qor
