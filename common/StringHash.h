// The string hash of the symbol tables: a shift-and-fold hash whose
// value stays below 2^28, taken modulo the table's bucket count. The no-case forms clear bit 5
// of every byte, which folds lower-case letters onto upper-case ones (and moves some other
// characters too; the hash only picks a bucket).
#pragma once
#include <cstdint>
#include <string_view>

namespace qor {

// Bucket count of the symbol tables.
inline constexpr uint32_t SymbolHashBuckets = 997;

// The hash modulo bucketCount; a bucket count of 0 gives 0.
uint32_t StringHash(std::string_view text, uint32_t bucketCount);
uint32_t StringHashNoCase(std::string_view text, uint32_t bucketCount);

// Bucket 0 to 996.
uint32_t SymbolHash(std::string_view text);
uint32_t SymbolHashNoCase(std::string_view text);

} // namespace qor
