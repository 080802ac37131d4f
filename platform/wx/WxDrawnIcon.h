// Icons drawn at start from a few shapes each, so the program carries no image files of other
// origin. The tool bar and the debug bar draw theirs through these.
#pragma once
#include <functional>
#include <wx/bitmap.h>
#include <wx/dc.h>

namespace qor {

// A square icon of `size` pixels: `draw` paints on a background that the icon's mask leaves
// transparent wherever nothing was drawn.
wxBitmap DrawMaskedIcon(int size, const std::function<void(wxDC&)>& draw);

// The pen and brush of one colour, so that the next shape is filled with it up to its edge.
void FillWith(wxDC& dc, const wxColour& colour);

} // namespace qor
