// The Kyv directive keywords (statements, segment names, special instructions, macro and
// conditional words, built-in values and '$' directives), in the order they are loaded.
#pragma once
#include "asm/kyv/AsmDirective.h"

#include <span>

namespace qor {

std::span<const AsmDirective> Asm16DirectiveTable();

} // namespace qor
