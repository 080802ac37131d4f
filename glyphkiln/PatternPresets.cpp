#include "glyphkiln/PatternPresets.h"

namespace qor::glyphkiln {

std::string_view PresetPattern(int index) {
    switch (index) {
    case 0:
        return "0..9";
    case 1:
        return "\\x20..\\x5F";
    default:
        return "\\x20..\\x7F";
    }
}

} // namespace qor::glyphkiln
