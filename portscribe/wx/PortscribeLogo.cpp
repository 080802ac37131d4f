/*
 * Draws a bold word scaled to the height of its area, and opens PortscribeWebSite in the browser
 * when the left button is released over it.
 */
#include "portscribe/wx/PortscribeLogo.h"

#include "platform/wx/WxText.h"
#include "platform/wx/WxUrlOpener.h"
#include "portscribe/PortscribeProgram.h"

#include <wx/dcclient.h>

namespace qor::portscribe {

PortscribeLogo::PortscribeLogo(wxWindow* parent, wxWindowID id, const wxRect& rect)
    : wxWindow(parent, id, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE) {
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetToolTip(ToWx(PortscribeWebSite));
    Bind(wxEVT_PAINT, &PortscribeLogo::OnPaint, this);
    Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) { OpenUrlInBrowser(ToWx(PortscribeWebSite)); });
}

void PortscribeLogo::OnPaint(wxPaintEvent&) {
    // A paint handler must create this object even if it draws little, because that marks the area
    // as repainted.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    wxFont font = GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    // A height of 20 gives 16-pixel text; below 12 the size stays at 8.
    font.SetPixelSize(wxSize(0, std::max(8, size.GetHeight() - 4)));
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(0, 60, 160));
    const wxSize extent = dc.GetTextExtent("KELVO");
    dc.DrawText("KELVO", 2, (size.GetHeight() - extent.GetHeight()) / 2);
}

} // namespace qor::portscribe
