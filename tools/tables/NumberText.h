// Number texts of the table and float helpers, written without the user's locale: "%f"-style
// fixed decimals and upper-case hex digits, so that a German desktop still writes "0.500000".
#pragma once
#include <cstdint>
#include <string>

namespace qor {

// The value with `decimals` fixed decimals, as printf's "%.Nf" in the C locale.
std::string FixedText(double value, int decimals);

// "0x" and the low digits*4 bits of the value in exactly `digits` upper-case hex digits.
std::string HexWord(uint64_t value, int digits);

} // namespace qor
