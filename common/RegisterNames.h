// Kyv register names as operands: "R0" to "R7", optionally with the half suffix H or L.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// Leading bytes 1 to 32 are skipped; the rest must be exactly R/r, a digit 0-7 and optionally
// H/L/h/l, with nothing after it. Gives the register number, or -1.
int ParseRegisterName(std::string_view text);

// "R" followed by the number.
std::string RegisterName(int number);

} // namespace qor
