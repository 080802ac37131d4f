// The brace text form of a key: '{', 24 digits of our own 64-character alphabet and '}'.
// It lets a project carry a key that the IDE never shows as hex, and a one-character typing
// error is caught by the check and sum bytes it holds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

// Length of the brace form, braces included.
inline constexpr std::size_t AesKeyTextLength = 26;

// Reads the brace form into 16 key bytes; false (and out untouched) for any other length,
// missing braces, a character outside the alphabet, or a failed check.
bool AesKeyTextDecode(uint8_t* out16, std::string_view text);

// Writes the brace form of 16 key bytes.
std::string AesKeyTextEncode(const uint8_t* key16);

} // namespace qor
