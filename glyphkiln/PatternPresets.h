// The three entries of the character-selection box and the patterns they stand for. Choosing
// an entry puts its pattern into the box in place of the entry's name.
#pragma once
#include <array>
#include <string_view>

namespace qor::glyphkiln {

inline constexpr std::array<std::string_view, 3> PatternPresetNames = {"Numbers only", "Uppercase ASCII",
                                                                       "Complete ASCII"};

// The pattern of the entry at index; any other index (none selected included) gives the
// complete ASCII pattern.
std::string_view PresetPattern(int index);

// The entry an arrow key leads to from the box's text: the one after (step 1) or before (step -1)
// the entry whose pattern or name the text is, staying at the first and the last. From a text
// that is no entry's, Down leads to the first entry and Up to the last. The box holds a pattern,
// never an entry, once a preset is applied, so the steps cannot be left to the list.
int SteppedPreset(std::string_view text, int step);

} // namespace qor::glyphkiln
