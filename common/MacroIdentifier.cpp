/*
 * Maps text to an identifier byte by byte, so different inputs can collide: "a-b" and "a.b" both
 * give "_A_B".
 */
#include "common/MacroIdentifier.h"

#include "common/TextHelpers.h"

namespace qor {

std::string MakeMacroIdentifier(std::string_view text) {
    std::string out = "_";
    out.reserve(text.size() + 1);
    for (char c : text) {
        char u = AsciiToUpper(c);
        out += ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z')) ? u : '_';
    }
    return out;
}

} // namespace qor
