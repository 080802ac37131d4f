// Kyv number literals and value texts. ParseLiteral reads the forms a Kyv operand may take
// (hex-pair strings, 0x.., ..H, 0b.., ..B, decimal, 1.23 fractions); the value text carries a
// relocatable value with its symbol and kind word through a line of text.
#include "asm/kyv/front/KyvExpressionEvaluator.h"

#include "asm/kyv/front/KyvStatementLexer.h"
#include "common/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qor {
namespace {

int DigitIn(char c, int radix) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    return d < radix ? d : -1;
}

// Digits of one radix, accumulated in 32 bits (wrapping); false on any other character.
bool ReadDigits(std::string_view digits, int radix, int32_t& value) {
    uint32_t v = 0;
    for (char c : digits) {
        const int d = DigitIn(c, radix);
        if (d < 0)
            return false;
        v = v * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
    }
    value = static_cast<int32_t>(v);
    return true;
}

// An optional sign and decimal digits up to the first other character, clamped to 32 bits.
int32_t ReadClampedDecimal(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > int64_t{1} << 32)
            magnitude = int64_t{1} << 32;
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A decimal fraction (optional sign, digits with a point, up to the first other character)
// as a 1.23 fixed-point word. A result outside the 32-bit range gives the most negative value,
// as the conversion of the chip tools did.
int32_t ReadFraction(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    double x = 0.0;
    const std::string_view rest = text.substr(i);
    if (!rest.empty() && rest[0] != '+' && rest[0] != '-') {
        const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), x, std::chars_format::fixed);
        if (result.ec == std::errc::result_out_of_range)
            return std::numeric_limits<int32_t>::min();
    }
    const double scaled = std::trunc((negative ? -x : x) * 8388608.0);
    if (!(scaled >= -2147483648.0 && scaled < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

} // namespace

bool KyvExpressionEvaluator::ParseLiteral(std::string_view token, int32_t& value) {
    if (token.empty())
        return false;
    if (token.front() == '\'' && IsQuotedLiteral(token)) {
        std::string problem;
        const int count = QuotedHexByteCount(token, &problem);
        if (count < 0) {
            lexer_.SetStatementMessage(std::move(problem));
            value = 0;
            return true;
        }
        if (count > 4)
            return false;
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            uint8_t byte = 0;
            if (!ParseHexByte(token.substr(1 + 2 * static_cast<size_t>(i)), byte))
                return false;
            v = v << 8 | byte;
        }
        value = static_cast<int32_t>(v);
        return true;
    }
    const char first = token.front();
    if (!MayStartLiteral(first) || first == '\'')
        return false;
    const char last = token.back();
    if (token.size() >= 2 && first == '0' && (token[1] == 'x' || token[1] == 'X'))
        return ReadDigits(token.substr(2), 16, value);
    if ((last == 'h' || last == 'H') && first >= '0' && first <= '9')
        return ReadDigits(token.substr(0, token.size() - 1), 16, value);
    if (token.size() >= 2 && first == '0' && (token[1] == 'b' || token[1] == 'B'))
        return ReadDigits(token.substr(2), 2, value);
    if ((last == 'b' || last == 'B') && (first == '0' || first == '1'))
        return ReadDigits(token.substr(0, token.size() - 1), 2, value);
    // Signs and digits make a decimal number; a point among them a fraction.
    bool point = false;
    for (char c : token) {
        if (c == '.')
            point = true;
        else if ((c < '0' || c > '9') && c != '+' && c != '-')
            return false;
    }
    value = point ? ReadFraction(token) : ReadClampedDecimal(token);
    return true;
}

bool KyvExpressionEvaluator::ParsePlainNumber(std::string_view text, int32_t& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    bool digitsOnly = true;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            continue;
        if ((c < 'A' || c > 'Z') && (c < 'a' || c > 'z'))
            return false;
        digitsOnly = false;
    }
    // Digits alone are the decimal form, whatever ParseLiteral would try first.
    if (digitsOnly) {
        value = ReadClampedDecimal(text);
        return true;
    }
    return ParseLiteral(text, value);
}

std::string KyvExpressionEvaluator::ValueToText(std::string_view name, int32_t value, uint32_t flags) {
    // Plain hex: a value that happens to equal the undefined marker must still read back.
    return "0" + HexString8Plain(static_cast<uint32_t>(value)) + "H;" + std::string(name) + ";" +
           HexString8Plain(flags);
}

bool KyvExpressionEvaluator::TextToValue(std::string_view text, int32_t& value, uint32_t& flags) {
    const size_t first = text.empty() ? std::string_view::npos : text.find(';', 1);
    if (first == std::string_view::npos) {
        flags = 1;
        return ParseLiteral(text, value);
    }
    ParseLiteral(text.substr(0, first), value);
    const std::string_view rest = text.substr(first + 1);
    const size_t second = rest.find(';');
    const std::string_view name = rest.substr(0, second);
    flags = second == std::string_view::npos ? UnknownValue : ParseHex(rest.substr(second + 1));
    if (!name.empty())
        SetRelocation(name, flags);
    return true;
}

} // namespace qor
