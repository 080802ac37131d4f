// The Table Helper's plot; see MathPreview.h.
#include "shell/wx/doctools/MathPreview.h"

#include "platform/wx/WxText.h"
#include "tools/tables/PlotPoints.h"

#include <wx/dcbuffer.h>

namespace qor {

// Plots a compiled formula over a range and, under the mouse, a vertical line with a readout. The
// setters and the mouse handler just store values and ask for a repaint; OnPaint computes the
// points anew from them each time, so the setters can be called in any order.
MathPreview::MathPreview(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, wxID_ANY, position, size, wxBORDER_SIMPLE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &MathPreview::OnPaint, this);
    Bind(wxEVT_MOTION, &MathPreview::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &MathPreview::OnMouse, this);
}

void MathPreview::SetFormula(const std::string& text) {
    formula_.Compile(text);
    Refresh();
}

void MathPreview::SetRange(double xStart, double xEnd) {
    xStart_ = xStart;
    xEnd_ = xEnd;
    Refresh();
}

void MathPreview::SetSteps(unsigned steps) {
    steps_ = steps;
    Refresh();
}

void MathPreview::SetFormat(int format) {
    format_ = format;
    Refresh();
}

void MathPreview::OnMouse(wxMouseEvent& event) {
    // -1 stands for no mouse in the window and switches the readout off in OnPaint.
    mouseX_ = event.Leaving() ? -1 : event.GetX();
    Refresh();
}

void MathPreview::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxBLACK);
    // An invalid formula ends the painting here, before anything is evaluated.
    if (!formula_.Valid()) {
        dc.DrawText("Expression not valid", 10, 10);
        return;
    }
    const TableFormat& format = TableFormatAt(format_);
    dc.SetPen(wxPen(wxColour(192, 192, 192)));
    dc.DrawLine(0, size.y / 2, size.x, size.y / 2);
    std::vector<wxPoint> points;
    for (const auto& [x, y] : PlotPoints(formula_, format, xStart_, xEnd_, size.x, size.y))
        points.emplace_back(x, y);
    dc.SetPen(*wxBLACK_PEN);
    // DrawLines needs at least two points.
    if (points.size() >= 2)
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    if (mouseX_ > 0) {
        dc.SetPen(wxPen(wxColour(192, 192, 192)));
        dc.DrawLine(mouseX_, 0, mouseX_, size.y);
        const wxString text = ToWx(PlotReadout(formula_, format, xStart_, xEnd_, steps_, mouseX_, size.x));
        const int textWidth = dc.GetTextExtent(text).x;
        // Shifts the text left in proportion to the mouse position, so that it stays inside. With
        // width 200 and a text of 80, it starts at 60 for mouse 100 and at 120 for mouse 200,
        // ending at the edge. The max avoids a division by zero.
        dc.DrawText(text, mouseX_ - mouseX_ * textWidth / std::max(size.x, 1), size.y / 2);
    }
}

} // namespace qor
