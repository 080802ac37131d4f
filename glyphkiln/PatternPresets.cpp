/*
 * Turns a preset's index into its pattern, and the box's text back into an index for stepping.
 */
#include "glyphkiln/PatternPresets.h"

#include <algorithm>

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

int SteppedPreset(std::string_view text, int step) {
    const int last = static_cast<int>(PatternPresetNames.size()) - 1;
    for (int index = 0; index <= last; ++index) {
        // From "0..9", index 0, step 1 leads to 1, while step -1 is clamped back to 0.
        if (text == PresetPattern(index) || text == PatternPresetNames[static_cast<size_t>(index)]) {
            return std::clamp(index + step, 0, last);
        }
    }
    return step > 0 ? 0 : last;
}

} // namespace qor::glyphkiln
