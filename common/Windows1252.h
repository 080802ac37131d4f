// The Unicode character of a windows-1252 code: the character set of our single-byte texts
// wherever they are drawn (font tables, documentation pages), as the ANSI character set was.
#pragma once
#include <cstdint>

namespace qor {

// Codes that windows-1252 leaves undefined map to the same Unicode value, as Windows maps them.
char32_t Windows1252ToUnicode(uint8_t code);

} // namespace qor
