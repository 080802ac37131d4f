// Formatting trace records; see TraceFormat.h.
#include "debug/trace/TraceFormat.h"

#include "buildsys/ProgramImage.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace qor {

namespace {

// Turns a raw trace value into the text, values and format columns of a list row. FormatTraceEntry
// first puts the value in natural bit order and cuts it to its size, then walks the format text:
// ParseConversion reads a conversion, the bits it asks for are taken out, and FormatTraceValue
// converts them. Conversions without a bit position share a window [low, high) that shrinks from
// either end, so their order matters. A format without a conversion goes to TypedValue instead,
// which relies on the byte count or type text.
constexpr std::string_view ConversionLetters = "cdusxpbovPefFXN";

std::string Printf(const char* format, auto... arguments) {
    // snprintf cuts longer results to 127 characters, so text of free length, such as a type or
    // symbol name, is joined on outside this helper.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, arguments...);
    return buffer;
}

uint32_t Mask(int bits) {
    return bits >= 32 ? 0xFFFFFFFFu : bits <= 0 ? 0 : (1u << bits) - 1;
}

uint32_t SwapHalves(uint32_t value) {
    return (value << 16) | (value >> 16);
}

int32_t SignExtend(uint32_t value, int bits) {
    if (bits <= 0 || bits >= 32)
        return static_cast<int32_t>(value);
    const uint32_t sign = 1u << (bits - 1);
    // Flipping the sign bit and then subtracting it copies it upwards: for 8 bits, 0xFF becomes
    // 0x7F, and minus 0x80 that gives -1.
    return static_cast<int32_t>((value ^ sign) - sign);
}

// "%u.%u" of a fixed-point value with P decimals, the fraction padded to P digits.
std::string FixedPoint(uint32_t magnitude, int precision, bool negative) {
    // Ten to the ninth is the largest power of ten that fits in 32 bits. Magnitude 1205 with
    // precision 2 gives scale 100 and "12.05".
    const int p = precision > 9 ? 9 : precision;
    uint32_t scale = 1;
    for (int i = 0; i < p; ++i)
        scale *= 10;
    return Printf("%s%u.%0*u", negative ? "-" : "", magnitude / scale, p, magnitude % scale);
}

// The printable string of 1 to 49 characters at the address of the image, bytes low first.
bool ImageString(const ProgramImage* image, uint32_t address, std::string& text) {
    if (!image || address < image->Base() || address >= image->Base() + static_cast<uint32_t>(image->Length()))
        return false;
    std::string found;
    // The fiftieth character is read only to tell a string of 49 from a longer one, which is
    // refused.
    for (uint32_t i = 0; i < 50; ++i) {
        const uint16_t word = image->WordAt(address + i / 2);
        const uint8_t c = static_cast<uint8_t>(i % 2 == 0 ? word & 0xFF : word >> 8);
        if (c == 0)
            break;
        if (c < 32 || c > 126)
            return false;
        found += static_cast<char>(c);
    }
    if (found.empty() || found.size() > 49)
        return false;
    text = "\"" + found + "\"";
    return true;
}

std::string PointerText(char conversion, int width, uint32_t value, const TraceStatement& statement,
                        const TraceFormatContext& context) {
    if (conversion == 'P')
        value = SwapHalves(value);
    const bool toConst = TraceTypeIsPointerToConst(statement.type);
    const int kind = width >= 17 ? TracePointerKind::Far
                     : toConst   ? TracePointerKind::ConstData
                                 : TracePointerKind::Data;
    std::string target;
    bool found = context.findPointedSymbol && context.findPointedSymbol(kind, value, target);
    // A 16-bit data pointer may lack its page, so a second look-up borrows bits 16 to 19 of the
    // statement's address: address 0x23456 and value 0x1000 give 0x21000. The number shown stays
    // without the page.
    if (!found && context.findPointedSymbol && kind == TracePointerKind::Data) {
        const uint32_t paged = (statement.address & 0xF0000) | (value & 0xFFFF);
        found = context.findPointedSymbol(kind, paged, target);
    }
    std::string text = Printf("%0*X", (width + 3) / 4, value);
    if (conversion == 's')
        ImageString(context.image, value, text);
    if (found)
        text += " (" + target + ")";
    return text;
}

std::string Binary(uint32_t value, int digits) {
    std::string text;
    for (int i = digits - 1; i >= 0; --i)
        text += (i < 32 && (value >> i) & 1) ? '1' : '0';
    return text;
}

std::string FloatText(char conversion, uint32_t value, int bits, int precision) {
    if (bits < 11)
        return "???";
    // A shortened float holds the upper bits of an IEEE single, so they are moved to the top: the
    // 16 bits 0x3F80 become 0x3F800000, which is 1.0.
    const uint32_t top = bits >= 32 ? value : value << (32 - bits);
    float number = 0;
    std::memcpy(&number, &top, sizeof number);
    // Without a precision the decimals follow the bits received: 32 bits give 220 / 37 = 5, and 16
    // bits give 60 / 37 = 1.
    const int p = precision > 0 ? precision : (bits * 10 - 100) / 37;
    return Printf(conversion == 'e' ? "%.*e" : "%.*f", p, static_cast<double>(number));
}

// The value formatted by its type when the format text has no conversion.
std::string TypedValue(const TraceStatement& statement, uint32_t value, const TraceFormatContext& context) {
    const std::string_view type = statement.type;
    if (statement.byteCount >= 0) {
        const int count = statement.byteCount;
        // 132 is a count of 4 with bit 7 set; it is shown as two halves whatever the hexadecimal
        // setting. FormatTraceEntry masks that bit off.
        if (count == 132)
            return Printf("%04X:%04X", value >> 16, value & 0xFFFF);
        if (!context.hexadecimal)
            return Printf("%u", value);
        switch (count) {
        case 2:
            return Printf("%04X", value);
        case 3:
            return Printf("%06X", value);
        case 4:
            return Printf("%08X", value);
        default:
            return Printf("%02X: %X (%d)", count, value, static_cast<int32_t>(value));
        }
    }
    if (type.empty())
        return "<not supported>";
    const char first = type.front();
    // The halves are swapped only when the type text gives the size; values with a byte count have
    // returned above, unswapped.
    if (first == 'L' || first == 'l')
        value = SwapHalves(value);
    if (first == 'p') {
        const uint32_t page = type.find('k') != std::string_view::npos ? 0 : context.dataPage;
        return Printf("%04X:%04X", page & 0xFFFF, value & 0xFFFF);
    }
    if (!context.hexadecimal)
        return Printf("%u", value);
    switch (first) {
    case 'C':
    case 'c':
        return Printf("%02X", value);
    case 'L':
    case 'l':
        return Printf("%08X", value);
    case 'S':
    case 's':
        return Printf("%04X", value);
    default:
        return std::string(type) + Printf(": %X (%d)", value, static_cast<int32_t>(value));
    }
}

struct Conversion {
    bool fromLow = false;
    int width = 0;
    int position = -1; // -1: no ':'
    int precision = 0;
    char letter = 0;
    size_t end = 0; // index after the letter
};

int ReadDecimal(std::string_view text, size_t& i) {
    int value = 0;
    // The limit ends the number at six digits, which prevents overflow. Digits left over make
    // ParseConversion fail, as they are not a conversion letter.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000)
        value = value * 10 + (text[i++] - '0');
    return value;
}

// The conversion at the '%' at `at`; false when what follows is not one.
bool ParseConversion(std::string_view format, size_t at, Conversion& conversion) {
    // Reads an optional '-', width, ':' with position and '.' with precision, in that order, then
    // a required letter. Missing numbers count as 0. On failure the conversion may be partly
    // filled, so callers must not use it.
    size_t i = at + 1;
    if (i < format.size() && format[i] == '-') {
        conversion.fromLow = true;
        ++i;
    }
    conversion.width = ReadDecimal(format, i);
    if (i < format.size() && format[i] == ':') {
        ++i;
        conversion.position = ReadDecimal(format, i);
    }
    if (i < format.size() && format[i] == '.') {
        ++i;
        conversion.precision = ReadDecimal(format, i);
    }
    if (i >= format.size() || ConversionLetters.find(format[i]) == std::string_view::npos)
        return false;
    conversion.letter = format[i];
    conversion.end = i + 1;
    return true;
}

// Tells a conversion without a width whether it may take all remaining bits. '%%' is skipped as a
// pair, so that its second '%' does not start a conversion.
bool ConversionFollows(std::string_view format, size_t from) {
    for (size_t i = from; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        Conversion next;
        if (ParseConversion(format, i, next))
            return true;
    }
    return false;
}

// It is enough that the first '%' is not the last character. '%%' counts too, which lets
// FormatTraceEntry reduce it to a single '%'.
bool HasConversion(std::string_view format) {
    const size_t at = format.find('%');
    return at != std::string_view::npos && at + 1 < format.size();
}

} // namespace

bool TraceTypeIsPointerToConst(std::string_view type) {
    const size_t last = type.find_last_of("kp");
    return last != std::string_view::npos && type[last] == 'k';
}

std::string FormatTraceValue(char conversion, int width, uint32_t value, int bits, const TraceStatement& statement,
                             int precision, const TraceFormatContext& context) {
    value &= Mask(bits);
    switch (conversion) {
    case 'u':
        return precision >= 1 ? FixedPoint(value, precision, false) : Printf("%u", value);
    case 'x':
    case 'X':
        return Printf("%0*X", (width + 3) / 4, value);
    case 'b':
        return Binary(value, width);
    case 'o':
        return width >= 1 ? Printf("%0*o", (width - 1) / 3 + 1, value) : std::string();
    case 'c':
        return value >= 32 && value <= 126 ? std::string(1, static_cast<char>(value)) : Printf("{%02X}", value);
    case 'e':
    case 'f':
        return FloatText(conversion, value, bits, precision);
    case 'F': {
        // The signed value is read as a fraction from -1 to just under 1: 0x4000 in 16 bits gives
        // 0.50000. The shift needs at least one bit, which FormatTraceEntry ensures by converting
        // only when count is above 0.
        const double scaled = static_cast<double>(SignExtend(value, bits)) / static_cast<double>(1ull << (bits - 1));
        return Printf("%.*f", bits < 12 ? 3 : bits / 4 + 1, scaled);
    }
    case 'N': {
        static const char* const notes[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        std::string text = Printf("{%02X}", value);
        // Octaves start at -1: value 69 gives 69 % 12 = 9 and 69 / 12 - 1 = 4, so "{45} A4". From
        // 120 on only the number is shown.
        if (value / 12 <= 9)
            text += Printf(" %s%d", notes[value % 12], static_cast<int>(value / 12) - 1);
        return text;
    }
    case 'v':
        return std::string();
    case 'p':
    case 'P':
    case 's':
        return PointerText(conversion, width, value, statement, context);
    default: {
        const int32_t signedValue = SignExtend(value, bits);
        if (precision < 1)
            return Printf("%d", signedValue);
        const bool negative = signedValue < 0;
        // Unsigned subtraction also handles the smallest 32-bit number, whose negation does not
        // fit in int32_t.
        const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(signedValue) : value;
        return FixedPoint(magnitude, precision, negative);
    }
    }
}

TraceEntryTexts FormatTraceEntry(const TraceStatement& statement, uint32_t value, const TraceFormatContext& context) {
    TraceEntryTexts out;
    const std::string_view format = statement.format;
    out.text = std::string(format);
    if (statement.variable == "nil")
        return out;
    if (!HasConversion(format)) {
        out.values = TypedValue(statement, value, context);
        return out;
    }

    const std::string_view type = statement.type;
    int valueBits = 16;
    if (statement.byteCount >= 0) {
        valueBits = (statement.byteCount & 0x7F) * 8;
        if (valueBits > 32)
            valueBits = 32;
    } else if (!type.empty() && (type.front() == 'p' || type.back() == 'l' || type.back() == 'L')) {
        valueBits = 32;
    }
    if (statement.byteCount < 0 && !type.empty() && type.front() == 'p') {
        const bool codePage = type.find_first_of("kf") != std::string_view::npos;
        // Only the low 16 bits of the value are kept for a pointer. Its page is that of the
        // statement's own address for types with 'k' or 'f', and the data page for others.
        const uint32_t page = codePage ? statement.address >> 16 : context.dataPage;
        value = (page << 16) | (value & 0xFFFF);
    } else if (statement.byteCount < 0 && valueBits == 32) {
        // The halves arrive exchanged: 0x56781234 becomes 0x12345678.
        value = SwapHalves(value);
    }
    value &= Mask(valueBits);

    out.text.clear();
    int high = valueBits; // the remaining bits are [low, high)
    int low = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.text += format[i];
            continue;
        }
        if (i + 1 >= format.size()) {
            out.format += '%';
            continue;
        }
        if (format[i + 1] == '%') {
            out.text += '%';
            ++i;
            continue;
        }
        Conversion c;
        if (!ParseConversion(format, i, c)) {
            out.text += format[i];
            continue;
        }
        uint32_t bits = 0;
        int count = 0;
        if (c.position < 0) {
            int wanted = c.width;
            if (c.letter == 'c') {
                if (wanted == 0 || wanted > 8)
                    wanted = 8;
            } else if (wanted == 0) {
                // Without a width the last conversion takes everything left and an earlier one 16
                // bits, so "%d %d" splits a 32-bit value in two.
                wanted = ConversionFollows(format, c.end) ? 16 : high - low;
            }
            count = std::min(wanted, high - low);
            if (count > 0) {
                if (c.fromLow) {
                    bits = (value >> low) & Mask(count);
                    low += count;
                } else {
                    // Bits come from the top by default: "%8u %8u" of the 16-bit value 0x1234
                    // reads 0x12, then 0x34. With '-' they come from the bottom.
                    bits = (value >> (high - count)) & Mask(count);
                    high -= count;
                }
            }
        } else if (c.position <= c.width) {
            // "%7:4u" reads bits 7 down to 4. The window does not move, so several conversions can
            // read the same bits.
            count = std::min(c.width - c.position + 1, 32);
            bits = c.position < 32 ? (value >> c.position) & Mask(count) : 0;
        } else {
            count = std::min(c.position - c.width + 1, 32);
            // With the larger number second the bits are taken in reverse: for "%0:3u" bit 3 lands
            // in bit 0 and bit 0 in bit 3, so 1 becomes 8.
            for (int j = 0; j < count; ++j) {
                const int from = c.position - j;
                if (from < 32 && (value >> from) & 1)
                    bits |= 1u << j;
            }
        }
        out.format.append(format.substr(i, c.end - i));
        const std::string converted =
            count > 0 ? FormatTraceValue(c.letter, c.width, bits, count, statement, c.precision, context) : "???";
        out.text += converted;
        if (!out.values.empty())
            out.values += ", ";
        out.values += converted;
        i = c.end - 1;
    }
    return out;
}

std::string FormatTraceTime(int64_t milliseconds) {
    std::string text;
    // -1 must be tested before the other negative times. 12345 gives "12.345" and 7 gives ".007".
    if (milliseconds == -1)
        text = "<flush>";
    else if (milliseconds < 0)
        text = "....";
    else if (milliseconds >= 1000)
        text =
            Printf("%u.%03u", static_cast<unsigned>(milliseconds / 1000), static_cast<unsigned>(milliseconds % 1000));
    else
        text = Printf(".%03u", static_cast<unsigned>(milliseconds));
    return text + "    ";
}

} // namespace qor
