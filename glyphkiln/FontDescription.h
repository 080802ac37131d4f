// What the user chose of a font: the description the font is created from and that the font
// table's header repeats. A font file, when one is named, is the face drawn; the family then
// only names it.
#pragma once
#include <string>

namespace qor::glyphkiln {

enum class FontCharacterSet { Ansi = 0, Symbol = 2 };

struct FontDescription {
    std::string faceName;
    FontCharacterSet characterSet = FontCharacterSet::Ansi;
    int pointSize = 0;
    // 700 for bold, 0 for the face's normal weight.
    int weight = 0;
    bool italic = false;
    // The file of the face to draw (a font file given by path or added for the run); empty
    // for an installed family, which fontconfig then matches by name, weight and slant.
    std::string fontFile{};
};

} // namespace qor::glyphkiln
