#include "debugviews/wx/DebugBarIcons.h"

#include "platform/wx/WxDrawnIcon.h"

namespace qor {

namespace {

constexpr int Size = 12;
const wxColour Ink(40, 40, 40);
const wxColour Red(200, 40, 40);
const wxColour Green(30, 150, 60);
const wxColour Blue(40, 90, 200);

// A circle open at the top right with an arrow head closing it: start again.
void Reset(wxDC& dc) {
    dc.SetPen(wxPen(Red, 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawArc(9, 2, 10, 7, 6, 6);
    FillWith(dc, Red);
    const wxPoint head[] = {{6, 0}, {11, 1}, {8, 5}};
    dc.DrawPolygon(3, head);
}

// Two bars: halt.
void Pause(wxDC& dc) {
    FillWith(dc, Blue);
    dc.DrawRectangle(2, 1, 3, 10);
    dc.DrawRectangle(7, 1, 3, 10);
}

// An arrow down onto a bar: the program goes into the core.
void Load(wxDC& dc, const wxColour& colour) {
    FillWith(dc, colour);
    dc.DrawRectangle(5, 0, 2, 5);
    const wxPoint head[] = {{2, 4}, {9, 4}, {6, 8}};
    dc.DrawPolygon(3, head);
    FillWith(dc, Ink);
    dc.DrawRectangle(1, 9, 10, 3);
}

} // namespace

wxBitmap DrawDebugBarIcon(DebugBarIcon icon) {
    return DrawMaskedIcon(Size, [icon](wxDC& dc) {
        switch (icon) {
        case DebugBarIcon::KyvReset:
            Reset(dc);
            break;
        case DebugBarIcon::KyvPause:
            Pause(dc);
            break;
        case DebugBarIcon::WyxLoad:
            Load(dc, Green);
            break;
        case DebugBarIcon::WyxReload:
            Load(dc, Blue);
            break;
        }
    });
}

} // namespace qor
