/*
 * Turns a font description into a proposed file name, replacing characters one for one, so
 * "Courier New" at 10 points and weight 700 becomes "Courier_New10b".
 */
#include "glyphkiln/ExportFileName.h"

#include <string_view>

namespace qor::glyphkiln {

std::string ProposedExportName(const FontDescription& description) {
    constexpr std::string_view replaced = "?:*\"&/\\ ";
    std::string name = description.faceName;
    for (char& c : name) {
        if (replaced.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    name += std::to_string(description.pointSize);
    if (description.weight == 700) {
        name += 'b';
    }
    return name;
}

} // namespace qor::glyphkiln
