/*
 * Keeps the list of fills that make up the progress bar and paints them again on each paint event.
 * Apply adds to the list and OnPaint replays it in order, so later fills cover earlier ones.
 */
#include "shell/wx/app/StatusProgressWindow.h"

#include <wx/dcclient.h>

namespace qor {

namespace {

// Red is the low byte: 0x0000FF gives pure red and 0xFF0000 pure blue.
wxColour FromColorRef(uint32_t c) {
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

StatusProgressWindow::StatusProgressWindow(wxStatusBar* bar, int field) : wxWindow(bar, wxID_ANY), field_(field) {
    Hide();
    Bind(wxEVT_PAINT, &StatusProgressWindow::OnPaint, this);
}

ScreenRect StatusProgressWindow::FitToField() {
    wxRect r;
    static_cast<wxStatusBar*>(GetParent())->GetFieldRect(field_, r);
    SetSize(r);
    return ScreenRect{0, 0, r.width, r.height};
}

void StatusProgressWindow::Apply(const std::vector<ProgressFill>& fills) {
    // A fill of the whole bar starts the picture afresh; others add to it.
    for (const ProgressFill& fill : fills) {
        if (fill.colorRef == ProgressBackground)
            painted_.clear();
        painted_.push_back(fill);
    }
    Show();
    Refresh(false);
    // Paints now instead of at the next turn of the event loop, so progress shows during long
    // work.
    Update();
}

void StatusProgressWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const ProgressFill& fill : painted_) {
        dc.SetBrush(wxBrush(FromColorRef(fill.colorRef)));
        dc.DrawRectangle(int(fill.rect.left), int(fill.rect.top), int(fill.rect.right - fill.rect.left),
                         int(fill.rect.bottom - fill.rect.top));
    }
}

} // namespace qor
