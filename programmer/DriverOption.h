// The values of flash-device descriptions: numbers in five notations, the option words some
// keys take, sizes with K/M/G units, and comma-separated lists of them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Option words as numbers.
namespace DriverWord {
inline constexpr int64_t User = -1;
inline constexpr int64_t Count = -2;
inline constexpr int64_t CountBut1 = -3;
inline constexpr int64_t Block = -4;
inline constexpr int64_t Cfi = -5;
inline constexpr int64_t CfiRev = -6;
inline constexpr int64_t CfiTop = -7;
inline constexpr int64_t CfiBot = -8;
inline bool IsCfi(int64_t value) {
    return value <= Cfi && value >= CfiBot;
}
} // namespace DriverWord

// An option word (TRUE, NO, USER, POLLING, BLOCK, CFI_TOP, ..., in any letter case) or a number:
// 0b/0o/0x and binary, octal or hex digits, hex digits with a trailing h, or decimal digits. The
// digits must be the whole text. Nothing (undefined) for anything else, for a value beyond 32
// bits and for a sign: no description needs a negative number, and "-5" read as 5 would be wrong.
std::optional<int64_t> ParseDriverOption(std::string_view text);

// Decimal digits, an optional unit K, M or G (1024, 1048576, 1073741824) and an optional "ib"
// behind it, in any letter case; nothing when anything else follows or the size is 0.
std::optional<uint64_t> ParseDriverSize(std::string_view text);

// The items of a comma-separated list with the blanks around each removed.
std::vector<std::string> SplitDriverList(std::string_view text);

// The text without characters below '!' at both ends.
std::string_view TrimDriverText(std::string_view text);

} // namespace qor
