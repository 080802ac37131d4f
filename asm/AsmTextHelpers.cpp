// Small text helpers of the assemblers.
#include "asm/AsmTextHelpers.h"

namespace qor {

// The order of the set does not matter: "a/b.c" with "./" gives 3; no match gives -1.
int FindLastOfAnyChar(std::string_view text, std::string_view set)
{
    if (set.empty()) return -1;
    const size_t pos = text.find_last_of(set);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

// Each space becomes one 0x1F byte, so length and positions stay the same; tabs are kept.
std::string ProtectBlanks(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == ' ') c = '\x1F';
    return out;
}

} // namespace qor
