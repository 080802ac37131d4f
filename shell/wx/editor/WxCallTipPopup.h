// The call-tip window of the editor: the stock control cannot draw links, so the editor shows
// its call tips in this popup. It draws the pieces of ParseCallTip (links underlined, the
// right-hand link at the right edge, the arrows as triangles, the argument highlight in
// colour) and reports a click with the position the stock control would report.
#pragma once
#include "shell/editor/EditorControlCallTip.h"

#include <wx/popupwin.h>

#include <functional>
#include <string>
#include <vector>

namespace qor {

class WxCallTipPopup : public wxPopupWindow {
public:
    WxCallTipPopup(wxWindow* owner, std::function<void(int position)> onClick);

    // Shows `tip` (system bytes) with its top left at `screenPoint`.
    void ShowTip(const wxPoint& screenPoint, std::string_view tip);
    void SetHighlight(int start, int end);

    // The rectangles of the clickable pieces and the positions they report, for tests.
    struct HitArea {
        wxRect rect;
        int position;
    };
    const std::vector<HitArea>& HitAreas() const { return hitAreas_; }

private:
    struct Placed {
        CallTipPiece piece;
        wxRect rect;
    };

    void ArrangePieces();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void DrawText(wxDC& dc, const CallTipPiece& piece, const wxRect& rect);

    std::function<void(int)> onClick_;
    std::vector<CallTipLine> lines_;
    std::vector<Placed> placed_;
    std::vector<HitArea> hitAreas_;
    int highlightStart_ = 0;
    int highlightEnd_ = 0;
};

} // namespace qor
