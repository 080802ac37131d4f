// The families the font list offers: every TrueType family fontconfig knows (the private
// font files added this run included) that holds the character set.
#pragma once
#include "glyphkiln/FontDescription.h"

#include <string>
#include <vector>

namespace qor::glyphkiln {

// Sorted as the list shows them (SortedFamilies). A family holds the ANSI set when it has the
// Latin letters, the symbol set when fontconfig marks it a symbol font.
std::vector<std::string> TrueTypeFamilies(FontCharacterSet characterSet);

// The family fontconfig matches to "sans-serif"; empty when it matches none.
std::string SansFamily();

} // namespace qor::glyphkiln
