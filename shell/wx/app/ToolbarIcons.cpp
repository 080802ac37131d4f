/*
 * Paints the tool bar's pictures with plain drawing calls, chosen by name. DrawToolIcon passes
 * Draw to DrawMaskedIcon as the painter, and Draw compares the name with each known one in turn.
 * Each branch sets the pens and brushes it needs before its shapes, and later shapes cover earlier
 * ones. Page and Hammer are shared by several icons.
 */
#include "shell/wx/app/ToolbarIcons.h"

#include "platform/wx/WxDrawnIcon.h"

#include <cstring>

namespace qor {

namespace {

constexpr int Size = 16;
const wxColour Ink(40, 40, 40);
const wxColour Paper(250, 250, 245);
const wxColour Folder(230, 180, 60);
const wxColour Disk(60, 90, 160);
const wxColour Green(30, 150, 60);
const wxColour Red(200, 40, 40);
const wxColour Blue(40, 90, 200);

// The three rules sit at fixed heights below the top, so a page must be more than 10 high to hold
// them: with y = 1 they fall at 5, 8 and 11.
void Page(wxDC& dc, int x, int y, int w, int h) {
    dc.SetPen(wxPen(Ink));
    dc.SetBrush(wxBrush(Paper));
    dc.DrawRectangle(x, y, w, h);
    dc.DrawLine(x + 2, y + 4, x + w - 2, y + 4);
    dc.DrawLine(x + 2, y + 7, x + w - 2, y + 7);
    dc.DrawLine(x + 2, y + 10, x + w - 3, y + 10);
}

void Arrow(wxDC& dc, const wxColour& colour) {
    FillWith(dc, colour);
    wxPoint points[] = {{4, 2}, {13, 8}, {4, 14}};
    dc.DrawPolygon(3, points);
}

void Hammer(wxDC& dc) {
    dc.SetPen(wxPen(Ink, 2));
    dc.DrawLine(3, 14, 10, 7);
    // Back to a thin pen, or the head would get the handle's thick outline.
    dc.SetPen(wxPen(Ink));
    dc.SetBrush(wxBrush(wxColour(120, 120, 130)));
    dc.DrawRectangle(8, 2, 7, 5);
}

void Draw(wxDC& dc, const char* name) {
    // Compares text, not pointers, so the name must not be null here; DrawToolIcon sees to that.
    auto is = [name](const char* n) { return std::strcmp(name, n) == 0; };
    if (is("new")) {
        Page(dc, 3, 1, 10, 14);
    } else if (is("open")) {
        dc.SetPen(wxPen(Ink));
        dc.SetBrush(wxBrush(Folder));
        dc.DrawRectangle(1, 4, 14, 10);
        dc.DrawRectangle(1, 2, 6, 3);
    } else if (is("save")) {
        dc.SetPen(wxPen(Ink));
        dc.SetBrush(wxBrush(Disk));
        dc.DrawRectangle(1, 1, 14, 14);
        dc.SetBrush(wxBrush(Paper));
        dc.DrawRectangle(4, 1, 8, 6);
        dc.DrawRectangle(4, 10, 8, 5);
    } else if (is("cut")) {
        dc.SetPen(wxPen(Ink));
        dc.DrawLine(4, 1, 11, 10);
        dc.DrawLine(11, 1, 4, 10);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawCircle(4, 12, 3);
        dc.DrawCircle(11, 12, 3);
    } else if (is("copy")) {
        Page(dc, 1, 1, 9, 11);
        // The second page is filled, so it hides the part of the first that it overlaps.
        Page(dc, 6, 4, 9, 11);
    } else if (is("paste")) {
        dc.SetPen(wxPen(Ink));
        dc.SetBrush(wxBrush(Folder));
        dc.DrawRectangle(2, 2, 10, 13);
        Page(dc, 7, 6, 8, 9);
    } else if (is("build-start")) {
        Hammer(dc);
        FillWith(dc, Green);
        wxPoint points[] = {{9, 9}, {15, 12}, {9, 15}};
        dc.DrawPolygon(3, points);
    } else if (is("build")) {
        Hammer(dc);
    } else if (is("target")) {
        dc.SetPen(wxPen(Ink));
        dc.SetBrush(wxBrush(wxColour(40, 120, 70)));
        dc.DrawRectangle(3, 3, 10, 10);
        // i takes the values 4, 7 and 10, which gives three short lines on each of the four sides.
        for (int i = 4; i <= 11; i += 3) {
            dc.DrawLine(i, 0, i, 3);
            dc.DrawLine(i, 13, i, 16);
            dc.DrawLine(0, i, 3, i);
            dc.DrawLine(13, i, 16, i);
        }
    } else if (is("go")) {
        Arrow(dc, Green);
    } else if (is("step-into") || is("step-over")) {
        dc.SetPen(wxPen(Blue, 2));
        if (is("step-into")) {
            dc.DrawLine(8, 1, 8, 11);
        } else {
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            // The arc runs anticlockwise from (14, 9) to (2, 9) about (8, 9): the upper half of a
            // circle of radius 6.
            dc.DrawArc(14, 9, 2, 9, 8, 9);
        }
        FillWith(dc, Blue);
        wxPoint head[] = {{4, 9}, {12, 9}, {8, 14}};
        if (is("step-over"))
            head[0] = {11, 6}, head[1] = {16, 8}, head[2] = {12, 12};
        dc.DrawPolygon(3, head);
    } else if (is("breakpoint")) {
        dc.SetPen(wxPen(Ink));
        dc.SetBrush(wxBrush(Red));
        dc.DrawCircle(8, 8, 6);
    } else if (is("about")) {
        FillWith(dc, Blue);
        dc.DrawCircle(8, 8, 7);
        dc.SetPen(wxPen(*wxWHITE, 2));
        dc.DrawLine(8, 7, 8, 13);
        dc.DrawPoint(8, 4);
        dc.DrawLine(7, 4, 9, 4);
    } else {
        dc.SetPen(wxPen(Ink));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(2, 2, 12, 12);
    }
}

} // namespace

wxBitmap DrawToolIcon(const char* name) {
    // A null name becomes an empty one, which matches no branch and ends in the plain square.
    return DrawMaskedIcon(Size, [name](wxDC& dc) { Draw(dc, name ? name : ""); });
}

} // namespace qor
