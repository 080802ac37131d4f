// Hex and number-literal parsing and the fixed-width formatters.
#include "common/Numbers.h"

#include "common/OperatorBytes.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace qor {
namespace {

std::string_view SkipHexPrefix(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    return text;
}

// ParseHex's rule with success reported separately, so that TryParseHex can tell the marker's
// own digits from a failure.
template <typename Word>
bool ParseHexWord(std::string_view text, Word& value) {
    text = SkipHexPrefix(text);
    if (text.empty())
        return false;
    Word v = 0;
    for (char c : text) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        v = static_cast<Word>(v * 16u + static_cast<Word>(d));
    }
    value = v;
    return true;
}

// atol as the C library reads a text made only of signs and digits: one optional sign, then
// digits up to the first non-digit. Clamped to the 32-bit range.
int32_t ReadInteger(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t Limit = int64_t{1} << 31;
    int64_t magnitude = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > Limit)
            magnitude = Limit; // saturate; the clamp below decides the sign's bound
    }
    if (negative)
        return static_cast<int32_t>(-magnitude); // -2^31 at most: fits
    return magnitude >= Limit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

// atof as the C library reads a text made only of signs, digits and points, scaled to 1.23
// fixed point and truncated toward zero. Magnitudes of 256 and more give 0x80000000.
int32_t ReadFraction(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t start = i;
    bool integerNonZero = false;
    size_t digits = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i, ++digits)
        integerNonZero = integerNonZero || text[i] != '0';
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsAsciiDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return 0;

    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        value = integerNonZero ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc() || end != text.data() + i)
        value = 0.0;
    if (negative)
        value = -value;

    const double product = std::trunc(value * 8388608.0);
    if (!(product >= -2147483648.0 && product <= 2147483647.0))
        return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(product);
}

uint32_t ReadHexSuffixed(std::string_view digits) {
    uint32_t value = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return UnknownValue;
        value = value * 16u + static_cast<uint32_t>(d);
    }
    return value;
}

uint32_t ReadBinarySuffixed(std::string_view digits) {
    uint32_t value = 0;
    for (char c : digits) {
        if (c != '0' && c != '1')
            return UnknownValue;
        value = value * 2u + static_cast<uint32_t>(c - '0');
    }
    return value;
}

// True when the text, shown as readable text, has its first ':' at position 2 or 3 behind
// one or two characters that are themselves a number: such a text is a bank or segment
// address, not a value.
bool FailsColonTest(const std::string& upper) {
    std::string shown = upper;
    DecodeLineText(shown, DecodeOptionsStd(true));
    const size_t colon = shown.find(':');
    if (shown.empty() || (colon != 2 && colon != 3))
        return false;
    return DecodeValue(std::string_view(shown).substr(1, colon - 1)) != UnknownValueSigned;
}

int32_t DecodeQuotedBytes(std::string_view text) {
    const size_t length = text.size();
    if (length < 4 || length % 2 != 0)
        return 0;
    const size_t count = (length - 2) / 2;
    if (count > 4)
        return UnknownValueSigned;
    uint32_t value = 0;
    for (size_t k = 0; k < count; ++k) {
        uint8_t b = 0;
        if (!ParseHexByte(text.substr(1 + 2 * k), b))
            return UnknownValueSigned;
        value = (value << 8) | b;
    }
    return static_cast<int32_t>(value);
}

std::string FormatHex(uint64_t value, int width) {
    if (width < 0)
        width = 0;
    std::array<char, 16> buffer{};
    for (int k = width - 1; k >= 0; --k) {
        buffer[static_cast<size_t>(k)] = HexDigitChar(static_cast<unsigned>(value & 0xF));
        value >>= 4;
    }
    return std::string(buffer.data(), static_cast<size_t>(width));
}

// General notation with p significant digits: fixed when the decimal exponent lies from -1 to
// p - 1, else mantissa and exponent; trailing zeros of the fraction go, the point stays.
std::string GeneralNotation(double value, int p) {
    std::array<char, 400> buffer{};
    char* const first = buffer.data();
    char* const last = buffer.data() + buffer.size();
    if (!std::isfinite(value)) {
        const auto r = std::to_chars(first, last, value);
        return std::string(first, r.ptr);
    }
    auto r = std::to_chars(first, last, value, std::chars_format::scientific, p - 1);
    std::string text(first, r.ptr);
    const size_t e = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);

    std::string mantissa;
    std::string tail;
    if (exponent >= -1 && exponent <= p - 1) {
        r = std::to_chars(first, last, value, std::chars_format::fixed, p - 1 - exponent);
        mantissa.assign(first, r.ptr);
    } else {
        mantissa = text.substr(0, e);
        tail = text.substr(e);
    }
    if (mantissa.find('.') == std::string::npos)
        mantissa += '.';
    while (mantissa.back() == '0')
        mantissa.pop_back();
    return mantissa + tail;
}

} // namespace

uint32_t ParseHex(std::string_view text) {
    uint32_t value = 0;
    return ParseHexWord(text, value) ? value : UnknownValue;
}

uint64_t ParseHex64(std::string_view text) {
    uint64_t value = 0;
    return ParseHexWord(text, value) ? value : UnknownValue64;
}

bool TryParseHex(std::string_view text, int32_t& out) {
    uint32_t value = 0;
    if (!ParseHexWord(text, value))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

uint32_t ParseHexDigits(std::string_view text, int maxDigits) {
    text = SkipHexPrefix(text);
    if (text.empty())
        return UnknownValue;
    uint32_t value = 0;
    for (size_t k = 0; k < text.size() && static_cast<int64_t>(k) < maxDigits; ++k) {
        const int d = HexDigitValue(text[k]);
        if (d < 0)
            return UnknownValue;
        value = value * 16u + static_cast<uint32_t>(d);
    }
    return value;
}

bool ParseHexByte(std::string_view text, uint8_t& out) {
    if (text.size() < 2)
        return false;
    const int high = HexDigitValue(text[0]);
    const int low = HexDigitValue(text[1]);
    if (high < 0 || low < 0)
        return false;
    out = static_cast<uint8_t>(high * 16 + low);
    return true;
}

bool ConsistsOfChars(std::string_view text, std::string_view chars) {
    for (char c : text)
        if (chars.find(c) == std::string_view::npos)
            return false;
    return true;
}

bool IsQuotedLiteral(std::string_view text) {
    return text.size() >= 2 && text[0] == '\'' && text.find('\'', 1) == text.size() - 1;
}

int QuotedHexByteCount(std::string_view text, std::string* errorText) {
    if (text.size() < 4) {
        if (errorText)
            *errorText = "Empty string";
        return -1;
    }
    if (text.size() % 2 != 0) {
        if (errorText)
            *errorText = "String format";
        return -1;
    }
    return static_cast<int>(std::min<size_t>((text.size() - 2) / 2, std::numeric_limits<int>::max()));
}

bool QuotedHexToBytes(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() < 4 || text.size() % 2 != 0)
        return false;
    size_t i = 1;
    uint8_t b = 0;
    while (ParseHexByte(text.substr(i), b)) {
        out += static_cast<char>(b);
        i += 2;
    }
    return text[i] == '\'' && i == text.size() - 1;
}

int32_t DecodeValue(std::string_view original) {
    if (original.empty())
        return UnknownValueSigned;
    std::string text(original);
    for (char& c : text)
        c = AsciiToUpper(c);

    // The "0X" and "0B" rules restate the text and start again. The restated texts are bounded
    // below, so this loop ends after a handful of rounds.
    for (int round = 0; round < 8; ++round) {
        if (FailsColonTest(text))
            return UnknownValueSigned;
        const std::string_view t(text);

        if (IsQuotedLiteral(t))
            return DecodeQuotedBytes(t);

        if (t.size() >= 2 && t[0] == '0' && t[1] == 'X') {
            // "0XX..." restates to "0X...H" and then to a text ending in "HH", which no rule
            // accepts; cut that chain short.
            if (t.size() > 2 && t[2] == 'X')
                return UnknownValueSigned;
            text.erase(1, 1); // "0X" + rest becomes "0" + rest + "H"
            text += 'H';
            continue;
        }

        if (IsAsciiDigit(t.front()) && t.back() == 'H')
            return static_cast<int32_t>(ReadHexSuffixed(t.substr(0, t.size() - 1)));

        if (t.size() > 2 && t[0] == '0' && t[1] == 'B') {
            // Each round moves one leading 'B' behind the rest. While three or more lead, the
            // text cannot meet any earlier rule (positions 1 to 3 are all 'B', and it ends in
            // 'B' after the first round), so all but the last two move at once.
            size_t run = 1;
            while (1 + run < t.size() && t[1 + run] == 'B')
                ++run;
            // Nothing but 'B's behind the '0': moving them round gives the same text forever.
            if (1 + run == t.size())
                return UnknownValueSigned;
            const size_t move = run > 3 ? run - 2 : 1;
            text.erase(1, move);
            text.append(move, 'B');
            continue;
        }

        if ((t.front() == '0' || t.front() == '1') && t.back() == 'B')
            return static_cast<int32_t>(ReadBinarySuffixed(t.substr(0, t.size() - 1)));

        if (ConsistsOfChars(t, "+-0123456789"))
            return ReadInteger(t);

        if (ConsistsOfChars(t, "+-0123456789."))
            return ReadFraction(t);

        return UnknownValueSigned;
    }
    return UnknownValueSigned;
}

int32_t ParseNumber(std::string_view text, bool hex) {
    return hex ? static_cast<int32_t>(ParseHex(text)) : DecodeValue(text);
}

std::string NextSemicolonItem(std::string_view list, int& pos) {
    const int length = static_cast<int>(std::min<size_t>(list.size(), std::numeric_limits<int>::max()));
    if (pos < 0) {
        pos = length;
        return std::string(list.substr(0, static_cast<size_t>(length)));
    }
    if (pos >= length)
        return std::string();
    const size_t start = static_cast<size_t>(pos);
    const size_t semicolon = list.find(';', start);
    if (semicolon == std::string_view::npos || semicolon >= static_cast<size_t>(length)) {
        pos = length;
        return std::string(list.substr(start, static_cast<size_t>(length) - start));
    }
    pos = static_cast<int>(semicolon + 1);
    return std::string(list.substr(start, semicolon - start));
}

int32_t NextSemicolonValue(std::string_view list, int& pos, int32_t defaultValue) {
    const std::string item = NextSemicolonItem(list, pos);
    return item.empty() ? defaultValue : DecodeValue(item);
}

std::string IntToString(int32_t value) {
    std::array<char, 16> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), r.ptr);
}

std::string HexToString(uint32_t value) {
    std::array<char, 16> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
    std::string text(buffer.data(), r.ptr);
    for (char& c : text)
        c = AsciiToUpper(c);
    return text;
}

std::string HexToStringWidth(uint32_t value, int width) {
    std::string text;
    AppendHexWidth(text, value, width);
    return text;
}

std::string HexMinWidth(uint32_t value, int digits) {
    std::string text = HexToString(value);
    if (digits > int(text.size()))
        text.insert(0, size_t(std::min(digits, MaxHexWidth)) - text.size(), '0');
    return text;
}

void AppendHexWidth(std::string& text, uint32_t value, int width) {
    // No string of its own: listing lines append several numbers to one reused buffer.
    std::array<char, MaxHexWidth> digits{};
    const char* end = WriteHexWidth(digits.data(), value, width);
    text.append(digits.data(), static_cast<size_t>(end - digits.data()));
}

std::string HexString2(uint32_t value) {
    return HexToStringWidth(value, 2);
}
std::string HexString3(uint32_t value) {
    return HexToStringWidth(value, 3);
}
std::string HexString4(uint32_t value) {
    return HexToStringWidth(value, 4);
}
std::string HexString5(uint32_t value) {
    return HexToStringWidth(value, 5);
}
std::string HexString6(uint32_t value) {
    return HexToStringWidth(value, 6);
}
std::string HexString8(uint32_t value) {
    return HexToStringWidth(value, 8);
}
std::string HexString8Plain(uint32_t value) {
    return FormatHex(value, 8);
}

std::string HexWordSpaced(uint32_t value) {
    return FormatHex((value >> 8) & 0xFF, 2) + " " + FormatHex(value & 0xFF, 2);
}

std::string HexString40(uint32_t low, uint8_t high) {
    return FormatHex((uint64_t{high} << 32) | low, 10);
}
std::string HexString56(uint64_t value) {
    return FormatHex(value, 14);
}
std::string HexString64(uint64_t value) {
    return FormatHex(value, 16);
}

std::string HexBankAddress(uint32_t value) {
    return FormatHex((value >> 16) & 0xF, 1) + ":" + FormatHex(value & 0xFFFF, 4);
}

std::string PowerOfTwoSizeText(unsigned exponent) {
    unsigned shift = exponent;
    const char* unit = "";
    if (exponent >= 20) {
        shift = exponent - 20;
        unit = "M";
    } else if (exponent >= 10) {
        shift = exponent - 10;
        unit = "k";
    }
    // Printed unsigned and from a 64-bit count, so 2^31 M and more stay positive and exact;
    // counts beyond 64 bits have no number to print.
    if (shift >= 64)
        return std::string("?") + unit;
    std::array<char, 24> buffer{};
    const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), uint64_t{1} << shift);
    return std::string(buffer.data(), r.ptr) + unit;
}

std::string FloatToString(float value) {
    return GeneralNotation(value, 7);
}

std::string Fixed24ToString(uint32_t word) {
    if (word == UnknownValue)
        return ".???";
    if (word & 0x00800000u)
        word |= 0xFF000000u;
    return GeneralNotation(static_cast<double>(static_cast<int32_t>(word)) / 8388608.0, 10);
}

int32_t LeadingDecimalClamped(std::string_view text) {
    int64_t value = 0;
    for (char c : text) {
        if (!IsAsciiDigit(c))
            break;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

} // namespace qor
