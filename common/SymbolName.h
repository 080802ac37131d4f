// The identifier a generated table is named by when only a file name is known: the bitmap
// tables of the image importer and Glyphkiln's font tables take their labels from it.
#pragma once
#include <string>
#include <string_view>

namespace qor {

// The file name without its folder (either separator), cut at its first '.', with an underscore
// in front of a leading digit and every character other than an ASCII letter, digit or
// underscore made an underscore.
std::string SymbolFromFileName(std::string_view path);

} // namespace qor
