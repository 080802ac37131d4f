/*
 * Converts register operands between text and number; the number carries no half suffix.
 */
#include "common/RegisterNames.h"

namespace qor {

int ParseRegisterName(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 1 && static_cast<unsigned char>(text[i]) <= 32)
        ++i;
    std::string_view name = text.substr(i);
    // Guards the indexing below: blank text leaves an empty name and gives -1 here.
    if (name.size() != 2 && name.size() != 3)
        return -1;
    if (name[0] != 'R' && name[0] != 'r')
        return -1;
    if (name.size() == 3) {
        char half = name[2];
        if (half != 'H' && half != 'L' && half != 'h' && half != 'l')
            return -1;
    }
    if (name[1] < '0' || name[1] > '7')
        return -1;
    // The half is checked but dropped: "r3H" gives 3, as "R3" does.
    return name[1] - '0';
}

std::string RegisterName(int number) {
    return "R" + std::to_string(number);
}

} // namespace qor
