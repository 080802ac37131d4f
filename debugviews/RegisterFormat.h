// The display formats of the debug bar's register fields and the reading of what the user typed
// into one. A field shows its register's value (a 64-bit number) in one of the formats below,
// w bits wide; the text typed back is read in the same format and width.
//
// Reading is strict: a text that is not wholly a number of the format is refused (nothing is
// written and the field shows its error colour), hexadecimal text that needs more than the
// field's w bits is refused too, and a decimal or fixed-point number beyond the field's signed
// range is clamped by its sign. Hexadecimal text is a w-bit two's-complement pattern, so the
// text a field shows always reads back as the same register value. Number texts are formatted
// and read without the locale.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

namespace RegisterFormatId {
inline constexpr int Hex = 0, Decimal = 1, Float = 2, FixedCurrent = 3, FixedKyv = 4;
// The four Wyx fixed-point formats 5-8 (1.0.23, 1.2.21, 1.8.15, 1.15.8 on 24-bit registers).
inline constexpr int FixedWyxFirst = 5, FixedWyxLast = 8;
// A menu value only: toggles the pair look of an even Kyv field.
inline constexpr int DoubleRegister = 10;
} // namespace RegisterFormatId

// The width of a Wyx accumulator in its extended mode.
inline constexpr int AccumulatorWidth = 56;

// The low `width` bits of the value as a signed number.
int64_t SignedField(uint64_t value, int width);

// The text of a value: `currentFixed` (5-8) stands in for format 3.
std::string FormatRegisterValue(uint64_t value, int format, int width, int currentFixed);

// The value of a typed text; none when it is refused. Empty text reads as 0.
std::optional<uint64_t> ParseRegisterValue(std::string_view text, int format, int width, int currentFixed);

// A hexadecimal text (optional "0x") of at most `bits` significant bits; none otherwise.
std::optional<uint64_t> ParseHexField(std::string_view text, int bits);

// The field's background colour in a format (COLORREF: red in the low byte).
uint32_t RegisterFormatBackground(int format);

// The name of a format in the menus: "Hex", "Decimal", "Float", "Fixed 1.0.15" (or 1.0.31 above
// 16 bits), "Fixed 1.0.23" ... by the width (24 or 56 bits); "" for no such format.
std::string RegisterFormatName(int format, int width);

} // namespace qor
