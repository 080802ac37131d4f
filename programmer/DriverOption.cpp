/*
 * Turns the text of device descriptions into numbers, sizes and list items. Option words are
 * looked up first, then the notation is chosen from the prefix or the trailing h, and Digits does
 * the conversion and the range check. Malformed text gives an empty optional instead of a partial
 * value. The two parsers do not trim, so blanks must be removed beforehand, as SplitDriverList
 * does for its items.
 */
#include "programmer/DriverOption.h"

#include "common/TextHelpers.h"

#include <array>
#include <utility>

namespace qor {
namespace {

// Checked after each digit, so the 64-bit accumulators cannot overflow: even this value times 16
// plus 15 fits easily.
constexpr uint64_t MaxNumber = 0xFFFFFFFFu;

// Special words have negative values, which no parsed number can equal; the plain ones share 0 and
// 1 with ordinary numbers.
constexpr std::array<std::pair<std::string_view, int64_t>, 14> Words = {{
    {"TRUE", 1},
    {"FALSE", 0},
    {"YES", 1},
    {"NO", 0},
    {"USER", DriverWord::User},
    {"POLLING", 0},
    {"STATUS", 1},
    {"BLOCK", DriverWord::Block},
    {"COUNT", DriverWord::Count},
    {"COUNTBUT1", DriverWord::CountBut1},
    {"CFI", DriverWord::Cfi},
    {"CFI_REV", DriverWord::CfiRev},
    {"CFI_TOP", DriverWord::CfiTop},
    {"CFI_BOT", DriverWord::CfiBot},
}};

// Letters run on past f up to 35 and other characters give 99, so the caller's comparison with the
// base refuses them all.
int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

std::optional<int64_t> Digits(std::string_view digits, int base) {
    // Refuses a bare "0x" or a lone "h", whose digits are empty.
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int digit = DigitValue(c);
        if (digit >= base)
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > MaxNumber)
            return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

} // namespace

std::string_view TrimDriverText(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative and be
    // trimmed as blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) < '!')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) < '!')
        text.remove_suffix(1);
    return text;
}

std::optional<int64_t> ParseDriverOption(std::string_view text) {
    for (const auto& [word, value] : Words) {
        if (StrEqualNoCase(text, word))
            return value;
    }
    if (text.size() >= 2 && text[0] == '0') {
        switch (text[1]) {
        case 'b':
        case 'B':
            return Digits(text.substr(2), 2);
        case 'o':
        case 'O':
            return Digits(text.substr(2), 8);
        case 'x':
        case 'X':
            return Digits(text.substr(2), 16);
        default:
            // A leading zero alone is no prefix: "0Ah" goes on to the trailing-h rule and gives
            // 10, and "010" is decimal 10.
            break;
        }
    }
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H'))
        return Digits(text.substr(0, text.size() - 1), 16);
    return Digits(text, 10);
}

std::optional<uint64_t> ParseDriverSize(std::string_view text) {
    size_t digits = 0;
    uint64_t value = 0;
    while (digits < text.size() && IsAsciiDigit(text[digits])) {
        value = value * 10 + static_cast<uint64_t>(text[digits] - '0');
        // The limit holds for the number before its unit. "8G" passes and gives 8589934592, and
        // the largest product still fits 64 bits.
        if (value > MaxNumber)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    std::string_view rest = text.substr(digits);
    uint64_t unit = 1;
    if (!rest.empty()) {
        switch (AsciiToUpper(rest.front())) {
        case 'K':
            unit = uint64_t{1} << 10;
            break;
        case 'M':
            unit = uint64_t{1} << 20;
            break;
        case 'G':
            unit = uint64_t{1} << 30;
            break;
        default:
            // Zero marks that no unit letter was found, so the character stays in the rest for the
            // "ib" test: "64Kib" gives 65536, "16ib" gives 16.
            unit = 0;
            break;
        }
        if (unit != 0)
            rest.remove_prefix(1);
        else
            unit = 1;
    }
    if (!rest.empty() && !StrEqualNoCase(rest, "ib"))
        return std::nullopt;
    if (value == 0)
        return std::nullopt;
    return value * unit;
}

std::vector<std::string> SplitDriverList(std::string_view text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // Empty items are kept, so positions hold: "a,,b" gives three items and an empty text
        // gives one empty item.
        items.emplace_back(
            TrimDriverText(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start)));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return items;
}

} // namespace qor
