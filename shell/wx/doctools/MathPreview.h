// The Table Helper's plot: the formula's curve over the x range on white with a gray axis, or
// "Expression not valid"; with the mouse over it a gray line and the sample read-out. Points and
// read-out come from tools/tables/PlotPoints; this window only draws them.
#pragma once
#include "tools/tables/Formula.h"

#include <string>
#include <wx/panel.h>

namespace qor {

class MathPreview : public wxPanel {
public:
    MathPreview(wxWindow* parent, const wxPoint& position, const wxSize& size);

    // An empty or invalid formula makes the plot invalid.
    void SetFormula(const std::string& text);
    void SetRange(double xStart, double xEnd);
    void SetSteps(unsigned steps);
    void SetFormat(int format);

    const Formula& Compiled() const { return formula_; }
    double XStart() const { return xStart_; }
    double XEnd() const { return xEnd_; }
    int Format() const { return format_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    Formula formula_{true};
    double xStart_ = 0.0, xEnd_ = 1.0;
    unsigned steps_ = 128;
    int format_ = 2;
    int mouseX_ = -1;
};

} // namespace qor
