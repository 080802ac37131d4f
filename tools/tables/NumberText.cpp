// Locale-free number texts; see NumberText.h.
#include "tools/tables/NumberText.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace qor {

// Builds number strings with std::to_chars or digit by digit, neither of which consults the
// locale.
std::string FixedText(double value, int decimals) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // 1e308 in fixed form is 309 digits and the decimals.
    std::vector<char> buffer(400 + static_cast<size_t>(decimals));
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    // std::to_chars writes no terminator, so the length comes from result.ptr.
    return std::string(buffer.data(), result.ptr);
}

std::string HexWord(uint64_t value, int digits) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Highest digit first: 0x1ABCD with 4 digits gives "0xABCD". More than 16 digits would shift
    // by 64 or more, which is undefined.
    for (int i = digits - 1; i >= 0; --i)
        text.push_back(Digits[(value >> (4 * i)) & 0xF]);
    return text;
}

} // namespace qor
