// The load phase's resolution of calls (CallResolution.cpp).
#pragma once
#include <string>

namespace qor {

struct Function;
class LibrarySymbolSinkIf;
class PassContext;

// XCALLs of functions whose library entry carries register sets become $XCALLs of that name; the
// callees enter the symbol table as referenced by the module.
void ResolveCallMethods(Function& function, LibrarySymbolSinkIf& symbols, const std::string& moduleName,
                        PassContext& context);

} // namespace qor
