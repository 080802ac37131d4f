// Helpers of the Kyv instruction encoder that need no assembler state: the decorated name
// under which an LCALL with register arguments reaches its wrapper.
#pragma once
#include "common/TextHelpers.h"

#include <string>
#include <string_view>

namespace qor {

// The wrapper call of an LCALL operand written as name(arguments): the decorated name and the
// listing comment that tells the mapping. False when the operand has no argument list.
struct CallMapping {
    std::string wrapperName;
    std::string comment; // "; Mapping name(...) to wrapper"
};
bool MapCallOperand(std::string_view operand, CallMapping& mapping);

// An ASCII upper-case copy: the operands and directive words pass 2 compares.
inline std::string UpperCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiToUpper(c);
    return out;
}

} // namespace qor
