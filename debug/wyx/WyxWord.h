// The Wyx cores' word: 24 bits, read and written over the link as 32.
#pragma once
#include <cstdint>

namespace qor::wyx {

inline constexpr uint32_t WyxWordMask = 0xFFFFFF;

// Whether a word or break-data item read from a core arrived: anything wider than 24 bits is the
// link's failure answer.
constexpr bool WyxWordArrived(uint32_t word) {
    return word <= WyxWordMask;
}

} // namespace qor::wyx
