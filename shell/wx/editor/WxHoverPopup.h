// The hover tip's window: the value lines under the mouse in a popup of our own (a stock tip
// window closes on the next mouse move, which the tip must survive while the mouse stays on its
// word). Lines wider than half the screen wrap; the popup hides itself after EditorHoverTipMs.
#pragma once
#include <wx/popupwin.h>
#include <wx/timer.h>

#include <string_view>

class wxStaticText;

namespace qor {

class WxHoverPopup : public wxPopupWindow {
public:
    explicit WxHoverPopup(wxWindow* owner);

    // Shows `tip` (system bytes, lines separated by '\n') with its top left at `screenPoint`.
    void ShowTip(const wxPoint& screenPoint, std::string_view tip);
    void HideTip();
    // The widest the popup may grow: half the width of the screen it shows on.
    int MaxWidth() const;

private:
    wxStaticText* text_ = nullptr;
    wxTimer hideTimer_;
};

} // namespace qor
