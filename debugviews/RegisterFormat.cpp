// Formatting and reading register values; see RegisterFormat.h.
#include "debugviews/RegisterFormat.h"

#include "common/Numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qor {
namespace {

// Scaling (a power of two) and digits after the point of the fixed formats 4-8, for registers
// of at most 16 bits, of 24 or 32 bits, and for the 56-bit accumulators.
struct FixedForm {
    // Number of fraction bits: the raw integer divided by 2^shift is the number shown.
    int shift;
    int digits;
};

// The default branch answers for format 8, so callers must sort out formats that are not fixed
// first, as both switches below do.
FixedForm FixedOf(int format, int width) {
    const bool accumulator = width == AccumulatorWidth;
    switch (format) {
    case RegisterFormatId::FixedKyv:
        return width <= 16 ? FixedForm{15, 4} : FixedForm{31, 8};
    case 5:
        return accumulator ? FixedForm{47, 10} : FixedForm{23, 6};
    case 6:
        return accumulator ? FixedForm{45, 8} : FixedForm{21, 6};
    case 7:
        return accumulator ? FixedForm{39, 7} : FixedForm{15, 5};
    default:
        return accumulator ? FixedForm{32, 6} : FixedForm{8, 3};
    }
}

uint64_t LowBits(uint64_t value, int width) {
    // Shifting a 64-bit value by 64 is undefined, so the full width is passed through unmasked.
    return width >= 64 ? value : value & ((uint64_t{1} << width) - 1);
}

std::string Fixed(double value, int digits) {
    // The longest text a float can need, the negative largest value with 6 decimals, has 47
    // characters and fits.
    std::array<char, 64> text{};
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, digits);
    return ec == std::errc() ? std::string(text.data(), end) : std::string("undef");
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole text as a decimal number (sign, fraction, exponent); none otherwise.
std::optional<double> ParseDecimal(std::string_view text) {
    // std::from_chars accepts a leading minus but no plus, so the plus is dropped here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Text left over after the number, as in "12abc", refuses the whole. from_chars also reads
    // "inf" and "nan", which the last test rejects.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Toward zero, into the 64-bit range.
int64_t Truncate(double value) {
    // Casting a double outside the int64_t range is undefined, so both ends are tested first. 2^63
    // is exact as a double, while the largest int64_t is not.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

int64_t ClampToWidth(int64_t value, int width) {
    if (width >= 64)
        return value;
    // For 16 bits the range is -32768 to 32767.
    const int64_t high = (int64_t{1} << (width - 1)) - 1;
    const int64_t low = -high - 1;
    return value > high ? high : value < low ? low : value;
}

} // namespace

int64_t SignedField(uint64_t value, int width) {
    // A width of 0 would make the shift count below negative, and at 64 bits the value already
    // carries its sign.
    if (width <= 0 || width >= 64)
        return static_cast<int64_t>(value);
    const uint64_t sign = uint64_t{1} << (width - 1);
    // Flipping the sign bit and subtracting it again extends the sign without a branch: at 16 bits
    // 0xFFFF becomes 0x7FFF, less 0x8000 is -1, while 0x7FFF comes back as itself.
    return static_cast<int64_t>((LowBits(value, width) ^ sign) - sign);
}

std::string FormatRegisterValue(uint64_t value, int format, int width, int currentFixed) {
    // Resolved only once: if currentFixed is FixedCurrent too, the switch ends in its default and
    // shows "undef".
    if (format == RegisterFormatId::FixedCurrent)
        format = currentFixed;
    const int64_t s = SignedField(value, width);
    char text[64];
    switch (format) {
    case RegisterFormatId::Hex:
        if (width != 16 && width != 24 && width != 32 && width != 48 && width != 56)
            return "width?";
        // Padded to the register's full digit count, so 0x1F at 24 bits shows as "00001F". Masking
        // first keeps the sign bits of an extended negative value out of the text.
        std::snprintf(text, sizeof text, "%0*llX", width / 4, static_cast<unsigned long long>(LowBits(value, width)));
        return text;
    case RegisterFormatId::Decimal:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(s));
        return text;
    case RegisterFormatId::Float:
        // The low 32 bits are taken as the bit pattern of a float and not converted as a number:
        // 0x3F800000 shows as "1.000000".
        return Fixed(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(value))), 6);
    case RegisterFormatId::FixedKyv:
    case 5:
    case 6:
    case 7:
    case 8: {
        const FixedForm form = FixedOf(format, width);
        // At 16 bits 0x4000 is 16384 / 32768 and shows as "0.5000".
        return Fixed(std::ldexp(static_cast<double>(s), -form.shift), form.digits);
    }
    default:
        return "undef";
    }
}

std::optional<uint64_t> ParseHexField(std::string_view text, int bits) {
    text = Trim(text);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Tested after the prefix is removed, so "0x" alone is refused as well.
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    int significant = 0;
    for (char c : text) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        // Counts bits from the first digit that isn't zero, so leading zeros are free however many
        // there are. Past 64 bits the shift below would push the top digits out unnoticed.
        if (significant > 0 || d != 0)
            significant += 4;
        if (significant > 64)
            return std::nullopt;
        value = (value << 4) | static_cast<uint64_t>(d);
    }
    // A number too large for the field is refused, not cut: "1FFFF" fails at 16 bits. The width
    // test comes first because a shift by 64 is undefined.
    if (bits < 64 && (value >> bits) != 0)
        return std::nullopt;
    return value;
}

std::optional<uint64_t> ParseRegisterValue(std::string_view text, int format, int width, int currentFixed) {
    text = Trim(text);
    // An empty text means 0 in every format here.
    if (text.empty())
        return 0;
    if (format == RegisterFormatId::FixedCurrent)
        format = currentFixed;
    if (format == RegisterFormatId::Hex) {
        const std::optional<uint64_t> pattern = ParseHexField(text, width);
        if (!pattern)
            return std::nullopt;
        // Sign extension makes a hexadecimal entry give the same 64-bit value as its decimal form:
        // at 16 bits "FFFF" and "-1" agree.
        return static_cast<uint64_t>(SignedField(*pattern, width));
    }
    const std::optional<double> x = ParseDecimal(text);
    if (!x)
        return std::nullopt;
    int64_t value = 0;
    switch (format) {
    case RegisterFormatId::Decimal:
        // The fraction is dropped toward zero: "-3.7" gives -3.
        value = Truncate(*x);
        break;
    case RegisterFormatId::Float:
        // Returns at once because this is a bit pattern; clamping it as a number could change it.
        return std::bit_cast<uint32_t>(static_cast<float>(*x));
    case RegisterFormatId::FixedKyv:
    case 5:
    case 6:
    case 7:
    case 8:
        // The reverse of the scaling in FormatRegisterValue: with 15 fraction bits "0.5" gives
        // 16384.
        value = Truncate(std::ldexp(*x, FixedOf(format, width).shift));
        break;
    default:
        return std::nullopt;
    }
    // Unlike hexadecimal text, numbers out of range are pulled to the nearest limit: at 16 bits
    // decimal "70000" gives 32767, and so does fixed "1", whose 32768 is one too many.
    return static_cast<uint64_t>(ClampToWidth(value, width));
}

// The format is taken as chosen, without resolving FixedCurrent, so a field that follows the
// current format keeps one colour whichever format that is.
uint32_t RegisterFormatBackground(int format) {
    switch (format) {
    case RegisterFormatId::Hex:
        return 0xFFFFFF;
    case RegisterFormatId::Decimal:
        return 0xFFE0E0;
    case RegisterFormatId::Float:
        return 0xE0FFE0;
    case RegisterFormatId::FixedCurrent:
    case RegisterFormatId::FixedKyv:
        return 0xE0F0FF;
    case 5:
    case 6:
    case 7:
    case 8:
        return 0xE0FFFF;
    default:
        return 0x808080;
    }
}

std::string RegisterFormatName(int format, int width) {
    // The three numbers add up to the width, as in 1 + 8 + 15 = 24 and 1 + 8 + 47 = 56, and the
    // last equals the shift in FixedOf. These tables and FixedOf must change together.
    static const char* const wyx24[] = {"Fixed 1.0.23", "Fixed 1.2.21", "Fixed 1.8.15", "Fixed 1.15.8"};
    static const char* const wyx56[] = {"Fixed 1.8.47", "Fixed 1.10.45", "Fixed 1.16.39", "Fixed 1.23.32"};
    switch (format) {
    case RegisterFormatId::Hex:
        return "Hex";
    case RegisterFormatId::Decimal:
        return "Decimal";
    case RegisterFormatId::Float:
        return "Float";
    case RegisterFormatId::FixedKyv:
        return width <= 16 ? "Fixed 1.0.15" : "Fixed 1.0.31";
    case RegisterFormatId::DoubleRegister:
        return "Double Register";
    default:
        break;
    }
    if (format >= RegisterFormatId::FixedWyxFirst && format <= RegisterFormatId::FixedWyxLast)
        return (width == AccumulatorWidth ? wyx56 : wyx24)[format - RegisterFormatId::FixedWyxFirst];
    return "";
}

} // namespace qor
