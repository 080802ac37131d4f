// The character codes a font table holds, and the selection pattern the user types for them:
// single characters and ranges "a..b", with backslash escapes (\\, \n, \t, \xHH).
#pragma once
#include <bitset>
#include <string_view>

namespace qor::glyphkiln {

struct CharacterSelection {
    int count = 0;
    // 255 and 0 while nothing is selected.
    int first = 255;
    int last = 0;
    std::bitset<256> codes;

    bool Contains(int code) const { return code >= 0 && code < 256 && codes.test(static_cast<size_t>(code)); }
    // Adds the code and widens first and last to it.
    void Add(int code);
};

// The selection a pattern stands for; "*" is every code from 0x20 to 0xFF.
CharacterSelection ParseCharacterPattern(std::string_view pattern);

} // namespace qor::glyphkiln
