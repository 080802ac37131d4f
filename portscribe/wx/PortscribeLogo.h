// The maker's name drawn in the corner of Portscribe's main window; a click on it opens the
// maker's web site in the browser.
#pragma once
#include <wx/window.h>

namespace qor::portscribe {

class PortscribeLogo : public wxWindow {
public:
    PortscribeLogo(wxWindow* parent, wxWindowID id, const wxRect& rect);

private:
    void OnPaint(wxPaintEvent& event);
};

} // namespace qor::portscribe
