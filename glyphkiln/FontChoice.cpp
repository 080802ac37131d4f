/*
 * Turns the window's control values into a font description and prepares the family list with its
 * initial selection. SortedFamilies settles order and uniqueness, and FaceSelection then answers
 * an index into such a list, so the list must not change between choosing an index and using it.
 */
#include "glyphkiln/FontChoice.h"

#include "glyphkiln/GlyphkilnSettings.h"
#include "glyphkiln/SizeList.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor::glyphkiln {

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return AsciiToLower(x) < AsciiToLower(y); });
}

// Names that differ only in case stay in a fixed order, so that equal names meet.
bool FamilyOrder(const std::string& a, const std::string& b) {
    return LessIgnoringCase(a, b) || (!LessIgnoringCase(b, a) && a < b);
}

} // namespace

std::optional<FontDescription> DescribeChosenFont(const FontControls& controls) {
    if (controls.face.empty()) {
        return std::nullopt;
    }
    const std::optional<int> pointSize = PointSizeOfText(controls.sizeText);
    if (!pointSize) {
        return std::nullopt;
    }
    FontDescription description;
    // Longer names are cut at MaxFaceLength bytes.
    description.faceName = controls.face.substr(0, MaxFaceLength);
    description.characterSet = controls.characterSet;
    description.pointSize = *pointSize;
    // Bold is stored as weight 700, the exact value ProposedExportName tests for its "b".
    description.weight = controls.bold ? 700 : 0;
    description.italic = controls.italic;
    return description;
}

std::vector<std::string> SortedFamilies(std::vector<std::string> families) {
    std::sort(families.begin(), families.end(), FamilyOrder);
    // unique drops only neighbours, and the sort has put equal names side by side; "Arial" and
    // "arial" differ, so both stay.
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

std::optional<size_t> FaceSelection(const std::vector<std::string>& families, std::string_view storedFace,
                                    std::string_view sansFamily) {
    if (families.empty()) {
        return std::nullopt;
    }
    if (std::optional<size_t> stored = PrefixSelection(families, storedFace)) {
        return stored;
    }
    if (std::optional<size_t> arial = PrefixSelection(families, "Arial")) {
        return arial;
    }
    // Unlike the prefix matches above, this compares the whole name; an empty sansFamily skips the
    // search.
    for (size_t i = 0; i < families.size() && !sansFamily.empty(); ++i) {
        if (StrEqualNoCase(families[i], sansFamily)) {
            return i;
        }
    }
    return 0;
}

} // namespace qor::glyphkiln
