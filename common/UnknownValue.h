// The marker for a value that was not read or is undefined: register caches, failed target
// reads and every number parser that fails give it, and fixed-width hex formatters print it
// as "????????".
#pragma once
#include <cstdint>

namespace qor {

inline constexpr uint32_t UnknownValue = 0xEE00E0E0u;
// The 64-bit form is the 32-bit pattern zero-extended.
inline constexpr uint64_t UnknownValue64 = 0x00000000EE00E0E0ull;

} // namespace qor
