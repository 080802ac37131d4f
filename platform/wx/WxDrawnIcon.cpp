#include "platform/wx/WxDrawnIcon.h"

#include <wx/dcmemory.h>

namespace qor {

namespace {

// A colour no icon draws with; the mask takes every pixel of it away.
const wxColour MaskColour(255, 0, 255);

} // namespace

wxBitmap DrawMaskedIcon(int size, const std::function<void(wxDC&)>& draw) {
    wxBitmap bitmap(size, size, 24);
    {
        // The drawing must be finished (the DC gone) before the mask reads the bitmap.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(MaskColour));
        dc.Clear();
        draw(dc);
    }
    bitmap.SetMask(new wxMask(bitmap, MaskColour));
    return bitmap;
}

void FillWith(wxDC& dc, const wxColour& colour) {
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
}

} // namespace qor
