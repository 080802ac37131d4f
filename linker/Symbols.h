// Symbols of the link: found or created by name, and the user definitions of -d.
#pragma once
#include "linker/LinkContext.h"

#include <string_view>

namespace qor::kyvbind {

Symbol* FindSymbol(const LinkContext& ctx, std::string_view name);
// Finds or creates; a new symbol is appended to the global symbol list.
Symbol* GetSymbol(LinkContext& ctx, std::string_view name);

// Appends an undefined symbol to the undefined list (once).
void AddUndefined(LinkContext& ctx, Symbol* symbol);

// -d "<Symbol>:<Value>": a hex value, '@' and an existing symbol, or "$current_segment".
// Prints its own message and returns false when the text is rejected.
bool DefineUserSymbol(LinkContext& ctx, std::string_view text);

// The longest symbol name of -d, -b and -Y texts.
inline constexpr size_t MaxOptionNameLength = 79;

} // namespace qor::kyvbind
