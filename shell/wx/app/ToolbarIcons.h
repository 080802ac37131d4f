// The tool bar's icons, drawn at start from a few lines and shapes each, so the program carries
// no image files of other origin.
#pragma once
#include <wx/bitmap.h>

namespace qor {

// The 16 x 16 icon of that name (see FrameToolbar); an unknown name gives a plain square.
wxBitmap DrawToolIcon(const char* name);

} // namespace qor
