// The font the window's controls describe, and the choice of a face in the font list.
#pragma once
#include "glyphkiln/FontDescription.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::glyphkiln {

struct FontControls {
    std::string face;
    FontCharacterSet characterSet = FontCharacterSet::Ansi;
    std::string sizeText;
    bool bold = false;
    bool italic = false;
};

// The description of the controls; nothing while no face is chosen or the size text is no
// usable size, and the current font then stays.
std::optional<FontDescription> DescribeChosenFont(const FontControls& controls);

// The families sorted as the font list shows them (ignoring ASCII case), each once.
std::vector<std::string> SortedFamilies(std::vector<std::string> families);

// The entry to select in the sorted list: the first that starts with the stored face (ASCII case
// ignored), else with "Arial", else the system's sans family (the family fontconfig matches to
// "sans-serif", so that a system without Arial starts on a readable face), else the first;
// nothing when the list is empty.
std::optional<size_t> FaceSelection(const std::vector<std::string>& families, std::string_view storedFace,
                                    std::string_view sansFamily);

} // namespace qor::glyphkiln
