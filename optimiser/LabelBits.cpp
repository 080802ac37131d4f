// Compiler label numbers and their pool and lock marks.
#include "optimiser/LabelBits.h"

#include "common/TextHelpers.h"

namespace qor {

uint32_t CompilerLabelNumber(std::string_view text, bool allowTail) {
    if (text.size() >= 10 && text.starts_with("_szUpper_"))
        return UpperStringLabelNumber;
    if (text.size() < 2 || text[0] != 'L')
        return 0;
    uint32_t number = 0;
    size_t at = 1;
    for (; at < text.size() && IsAsciiDigit(text[at]); ++at) {
        number = number * 10 + static_cast<uint32_t>(text[at] - '0');
        // Checking after each digit keeps the product far below 32 bits, however long the digit
        // run is.
        if (number > MaxCompilerLabelNumber)
            return 0;
    }
    // An "L" without digits is no compiler label.
    if (at == 1)
        return 0;
    if (at < text.size() && !(allowTail && (text[at] == ' ' || text[at] == '\t')))
        return 0;
    return number;
}

// Number 70 is bit 6 of group 2: its pool mark is in word 4, its lock mark in word 5.
void LabelBitTable::Mark(uint32_t number, int which) {
    if (number == 0 || number > MaxCompilerLabelNumber)
        return;
    const size_t group = number / 32;
    if (group >= words_.size() / 2) {
        size_t groups = words_.empty() ? 32 : words_.size() / 2;
        // Number 1024 needs group 32, so 32 groups become 64; marks already set keep their places.
        while (groups <= group)
            groups *= 2;
        words_.resize(groups * 2, 0);
    }
    words_[group * 2 + which] |= 1u << (number % 32);
}

// A number beyond the table was never marked, so it answers false without growing anything.
bool LabelBitTable::Test(uint32_t number, int which) const {
    const size_t group = number / 32;
    if (group >= words_.size() / 2)
        return false;
    return (words_[group * 2 + which] >> (number % 32)) & 1u;
}

} // namespace qor
