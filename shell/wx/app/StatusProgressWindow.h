// Paints the status line's progress bar: a child of the status bar laid over its field 2, drawing
// the fills that StatusProgress computes. Hidden while no progress runs.
#pragma once
#include "shell/frame/MainFrameProgress.h"

#include <vector>
#include <wx/statusbr.h>
#include <wx/window.h>

namespace qor {

class StatusProgressWindow : public wxWindow {
public:
    StatusProgressWindow(wxStatusBar* bar, int field);

    // Places the window over the field and returns the field's rectangle in the window's terms.
    ScreenRect FitToField();
    void Apply(const std::vector<ProgressFill>& fills);

private:
    void OnPaint(wxPaintEvent& event);

    int field_;
    std::vector<ProgressFill> painted_;
};

} // namespace qor
