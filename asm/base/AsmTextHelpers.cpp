// Small text helpers of the assemblers.
#include "asm/base/AsmTextHelpers.h"

namespace qor {

int FindLastOfAnyChar(std::string_view text, std::string_view set) {
    // The sets are a few operator characters and the texts short expressions, asked for each
    // precedence level of every operand: a plain loop beats one library search per character.
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        for (char wanted : set)
            if (wanted == c)
                return static_cast<int>(i);
    }
    return -1;
}

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != ' ')
            out += c;
    return out;
}

} // namespace qor
