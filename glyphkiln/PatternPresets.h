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

} // namespace qor::glyphkiln
