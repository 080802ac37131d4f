// The About box "About Glyph Kiln": the program's name and version and an OK button.
#pragma once
#include <wx/window.h>

namespace qor::glyphkiln {

// Runs the box modally; parent may be null, as the box always had no owner.
void ShowGlyphkilnAbout(wxWindow* parent);

} // namespace qor::glyphkiln
