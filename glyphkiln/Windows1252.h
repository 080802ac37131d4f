// The Unicode character of a windows-1252 code: the character set the font tables' codes are
// in, as the fonts were once chosen with the ANSI character set.
#pragma once
#include <cstdint>

namespace qor::glyphkiln {

// Codes that windows-1252 leaves undefined map to the same Unicode value, as Windows maps them.
char32_t Windows1252ToUnicode(uint8_t code);

} // namespace qor::glyphkiln
