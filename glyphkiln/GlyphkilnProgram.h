// The texts that name the program: its window title, its version as the About box shows it and
// the maker's web site that the logo opens.
#pragma once
#include <string_view>

namespace qor::glyphkiln {

inline constexpr std::string_view GlyphkilnTitle = "KELVO Glyph Kiln";
inline constexpr std::string_view GlyphkilnAboutTitle = "About Glyph Kiln";
inline constexpr std::string_view GlyphkilnVersionText = "Glyph Kiln V2.01";
inline constexpr std::string_view GlyphkilnWebSite = "https://www.kelvo.example/";

} // namespace qor::glyphkiln
