// Small text helpers of the assemblers.
#include "asm/AsmTextHelpers.h"

namespace qor {

int FindLastOfAnyChar(std::string_view text, std::string_view set)
{
    if (set.empty()) return -1;
    const size_t pos = text.find_last_of(set);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

std::string ProtectBlanks(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == ' ') c = '\x1F';
    return out;
}

int ParseRegisterName(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x01 && static_cast<unsigned char>(text[i]) <= 0x20) ++i;
    const std::string_view name = text.substr(i);
    if (name.size() < 2 || name.size() > 3) return -1;
    if (name[0] != 'R' && name[0] != 'r') return -1;
    if (name[1] < '0' || name[1] > '7') return -1;
    if (name.size() == 3 && name[2] != 'H' && name[2] != 'L' && name[2] != 'h' && name[2] != 'l') return -1;
    return name[1] - '0';
}

} // namespace qor
