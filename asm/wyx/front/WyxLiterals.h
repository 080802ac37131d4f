// Number literals of the Wyx assembler and the value token, the text form in which the
// evaluator writes an already evaluated sub-expression back into an expression text.
//
// Literal forms (first match decides; prefixes in either case, the suffixes H, B and Q upper
// case as the lexer leaves them): a quoted hex-pair literal of up to 4 bytes (big-endian);
// 0X1F; 0Q<hex> (raw number of a fraction, value = digits / 2^47); 0I<hex> (raw number of an
// integer, value = digits / 2^24); 1FH; 0B101; 101B; 4000Q (raw fraction); 123 (decimal
// integer, below 2^39 so that it fits the 64-bit fixed-point form); 1.25 (fraction).
#pragma once
#include "asm/wyx/front/WyxValue.h"

#include <string>
#include <string_view>

namespace qor {

// The largest decimal literal: integers are stored times 2^24 in 64 bits.
inline constexpr int64_t MaxDecimalLiteral = (int64_t{1} << 39) - 1;

// Reads one literal into value (class 1). False for anything else; value is then untouched.
// A malformed quoted literal leaves "Empty string" or "String format" and gives 0 and true; a
// decimal literal above MaxDecimalLiteral leaves token + ": Number out of range" and gives false.
// Messages go to *pendingMessage when given.
bool ParseLiteral(std::string_view token, WyxValue& value, std::string* pendingMessage);

// "0Q" (fraction) or "0I" (integer), the raw number as 16 hex digits, ';', the class as 8 hex
// digits.
std::string ValueToText(const WyxValue& value);
// Reads a value token, or any literal (class 1 when the text has no ';'). A '!' right after the
// ';' marks the value as a fraction.
bool TextToValue(std::string_view text, WyxValue& value, std::string* pendingMessage);

} // namespace qor
