// Expressions of Kyv assembler text as the text front end meets them in operands: decimal and
// hexadecimal numbers (0x1F, 1FH), names, "$" (the statement's own address), parentheses, unary
// - ~ +, and the binary operators * / % + - << >> & ^ | with the usual precedence.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qor::kyv {

struct ExpressionValue {
    int64_t value = 0;
    // Names other than the predefined register names, or "$", took part: an assembler would
    // relocate it, so it never takes the short immediate form.
    bool relocatable = false;
};

// Looks a name up: its value, and whether it is a fixed number (a predefined register name) or
// an address the link decides. False for an unknown name.
using NameLookup = std::function<bool(std::string_view name, int64_t& value, bool& relocatable)>;

// False with why set when the text is no expression or names an unknown name.
bool EvaluateExpression(std::string_view text, int64_t location, const NameLookup& lookup, ExpressionValue& result,
                        std::string& why);

} // namespace qor::kyv
