// The one call through which the hover tip of source views, the watch list and qordbg-dump
// evaluate a debugger expression: the text and a context in, the value's text or an error text
// out.
#pragma once
#include "debug/expr/DbgExpressionContext.h"

#include <string>
#include <string_view>

namespace qor {

struct DbgValueText {
    // False when the text holds the reason instead of a value.
    bool ok = false;
    std::string text;
};

// The longest string a value text shows before "...".
inline constexpr int MaxValueTextCharacters = 64;

// Parses, types and evaluates the expression and reads its value: a scalar or pointer as
// "%d (0x%0*X)" with the symbol a pointer points into, a character array as its text in double
// quotes, any other value as its location on the target. A scalar whose expression ends in a
// format suffix ("#x", "#d", "#u", "#f") is shown in that format as the watch list shows it. A
// value that cannot be read is an error ("Unable to fetch Address ..."), never a 0.
DbgValueText EvaluateDbgValueText(std::string_view text, DbgExpressionContext& context);

} // namespace qor
