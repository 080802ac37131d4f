// Numbers to text and text to numbers: the hex parsers, the number-literal syntax shared by the
// dialogs, the debugger, the build's option lists and the trace tools (DecodeValue), and the
// fixed-width hex and decimal formatters. No function here keeps state or throws; parsers that
// fail give UnknownValue, and fixed-width hex formatters print that marker as "????????".
// Everything is locale-free: a text is a run of single bytes and only ASCII letters fold case.
#pragma once
#include "common/UnknownValue.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// UnknownValue as the signed results of DecodeValue and ParseNumber see it.
inline constexpr int32_t UnknownValueSigned = static_cast<int32_t>(UnknownValue);

// ---- Parsing -----------------------------------------------------------------------------

// Optional "0x"/"0X", then one or more hex digits and nothing else; beyond eight digits the
// first ones shift out. Anything else gives UnknownValue.
// The upper-case hex digit of the low four bits of `value`.
inline char HexDigitChar(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

// The value of a hex digit of either case; -1 for any other character.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

uint32_t ParseHex(std::string_view text);
// As ParseHex with 64-bit accumulation; failure gives UnknownValue64.
uint64_t ParseHex64(std::string_view text);
// As ParseHex, but reports failure instead of the marker; out is untouched on failure.
bool TryParseHex(std::string_view text, int32_t& out);
// Optional "0x"/"0X", then at most maxDigits hex digits (fewer when the text ends first);
// characters after them are not looked at. An empty rest or a bad digit gives UnknownValue.
uint32_t ParseHexDigits(std::string_view text, int maxDigits);
// The first two characters of text as one hex byte; false (out untouched) when the text is
// shorter than two characters or either is not a hex digit.
bool ParseHexByte(std::string_view text, uint8_t& out);

// True when every character of text occurs in chars (an empty text gives true).
bool ConsistsOfChars(std::string_view text, std::string_view chars);
// True when text begins with a single quote and the next single quote is its last character.
bool IsQuotedLiteral(std::string_view text);
// Byte count of a quoted hex-pair literal, or -1 with "Empty string" / "String format" written
// to errorText when given. The quotes themselves are not examined.
int QuotedHexByteCount(std::string_view text, std::string* errorText = nullptr);
// Bytes of a quoted hex-pair literal; out is cleared first. False when the text is too short,
// of odd length, or the pairs do not run up to a closing quote at the very end.
bool QuotedHexToBytes(std::string_view text, std::string& out);

// The number-literal syntax: 0x1F, 1FH, 101B, 0B101, 'quoted hex bytes', decimal integers
// (clamped to 32 bits) and 1.23 fixed-point fractions (0.5 gives 0x400000).
int32_t DecodeValue(std::string_view text);
// The decimal digits at the start of the text (0 without any); a value beyond 31 bits is
// clamped to INT32_MAX, never wrapped, so a damaged count or line number cannot turn negative.
int32_t LeadingDecimalClamped(std::string_view text);
// ParseHex when hex is set, else DecodeValue.
int32_t ParseNumber(std::string_view text, bool hex);

// The item of a ';'-separated list that starts at pos; pos moves past its ';' (or to the end).
// At or beyond the end: empty, pos unchanged. A negative pos gives the whole list.
std::string NextSemicolonItem(std::string_view list, int& pos);
// NextSemicolonItem, decoded with DecodeValue; an empty item gives defaultValue.
int32_t NextSemicolonValue(std::string_view list, int& pos, int32_t defaultValue);

// ---- Formatting --------------------------------------------------------------------------

// Widths above this many digits are cut to it.
inline constexpr int MaxHexWidth = 15;

std::string IntToString(int32_t value);
// Upper-case hex without leading zeros ("0" for 0).
std::string HexToString(uint32_t value);
// Exactly width upper-case digits (the low ones, leading zeros included); UnknownValue gives
// "????????" whatever the width.
std::string HexToStringWidth(uint32_t value, int width);
// Upper-case hex of at least `digits` digits: leading zeros pad a shorter value, a longer one is
// written whole (printf's "%0*X").
std::string HexMinWidth(uint32_t value, int digits);
void AppendHexWidth(std::string& text, uint32_t value, int width);
// HexToStringWidth's characters written at out, which has room for MaxHexWidth; gives their end.
// Inline: the listing writes an address and a word for every line, and a constant width lets
// the digits be written without a loop or a call.
inline char* WriteHexWidth(char* out, uint32_t value, int width) {
    if (value == UnknownValue)
        return std::fill_n(out, 8, '?');
    const int count = std::clamp(width, 0, MaxHexWidth);
    for (int k = count; k > 0; --k) {
        out[k - 1] = HexDigitChar(value & 0xF);
        value >>= 4;
    }
    return out + count;
}
std::string HexString2(uint32_t value);
std::string HexString3(uint32_t value);
std::string HexString4(uint32_t value);
std::string HexString5(uint32_t value);
std::string HexString6(uint32_t value);
std::string HexString8(uint32_t value);
// Eight digits without the UnknownValue test.
std::string HexString8Plain(uint32_t value);
// The low 16 bits as "HH LL".
std::string HexWordSpaced(uint32_t value);
// Ten digits: the high byte, then the low 32 bits.
std::string HexString40(uint32_t low, uint8_t high);
// The low fourteen digits (bits 55-0).
std::string HexString56(uint64_t value);
std::string HexString64(uint64_t value);
// Bits 19-16 as one digit, ':', bits 15-0 as four digits.
std::string HexBankAddress(uint32_t value);
// 2^n as a size: "512" for 9, "16k" for 14, "1M" for 20.
std::string PowerOfTwoSizeText(unsigned exponent);
// Seven significant digits in the general notation ("1.", "0.5", "1.234568e+07", "5.e-02").
std::string FloatToString(float value);
// A 1.23 fixed-point word with ten significant digits; UnknownValue gives ".???".
std::string Fixed24ToString(uint32_t word);

} // namespace qor
