/*
 * Shows a short text in a popup sized to fit it and takes it down again by timer or on request.
 * ShowTip sets the text before it wraps, fits and places the window, since each step depends on
 * the size left by the one before.
 */
#include "shell/wx/editor/WxHoverPopup.h"

#include "shell/editor/EditorControl.h"
#include "shell/wx/editor/WxPopupText.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace qor {

WxHoverPopup::WxHoverPopup(wxWindow* owner) : wxPopupWindow(owner, wxBORDER_SIMPLE), hideTimer_(this) {
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    text_ = new wxStaticText(this, wxID_ANY, wxString());
    text_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    text_->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text_, 0, wxALL, PopupPadding);
    SetSizer(sizer);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HideTip(); });
}

int WxHoverPopup::MaxWidth() const {
    // A parent on no known display falls back to display 0. A screen 1920 wide gives 960.
    const int index = wxDisplay::GetFromWindow(GetParent());
    const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetGeometry();
    return screen.GetWidth() / 2;
}

void WxHoverPopup::ShowTip(const wxPoint& screenPoint, std::string_view tip) {
    text_->SetLabelText(PopupText(tip));
    text_->Wrap(MaxWidth() - 2 * PopupPadding);
    GetSizer()->Fit(this);
    // The zero size puts the popup's corner at the point itself, with no gap.
    Position(screenPoint, wxSize(0, 0));
    Show();
    Raise();
    // Starting again restarts a running timer, so a replaced tip gets its full time.
    hideTimer_.StartOnce(EditorHoverTipMs);
}

void WxHoverPopup::HideTip() {
    hideTimer_.Stop();
    Hide();
}

} // namespace qor
