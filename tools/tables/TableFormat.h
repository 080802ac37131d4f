// The twelve output formats of the table helper, in the order of its format list: how a sample
// is normalised and scaled, how the table is written (C declaration or assembler directive), the
// label in its head comment, the hex digits of a value and its bytes in a binary file.
#pragma once
#include <cstddef>

namespace qor {

struct TableFormat {
    const char* listText;
    bool raw;         // the formula's value is the integer itself
    int integerBits;  // I: values are divided by 2^I first (not for raw formats)
    int scaleBits;    // B: values are scaled by 2^B (not for raw formats) and limited to B bits
    bool cForm;       // C text (else assembler)
    const char* form; // the declaration before the symbol (C) or the directive of each line
    const char* label;
    int digits;   // hex digits of a value: 4 or 8
    int binBytes; // bytes of a value in a .bin file: 2, 3 or 4
};

inline constexpr int TableFormatCount = 12;

// The format of the list position, clamped into the list.
const TableFormat& TableFormatAt(int index);

} // namespace qor
