#include "platform/wx/WxScreenshot.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

namespace qor {

bool SaveWindowScreenshot(wxWindow* window, const std::string& path, std::string& error) {
    wxRect rect = window->GetScreenRect();
    if (rect.IsEmpty()) {
        error = "the window has no size";
        return false;
    }
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        if (!memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y)) {
            error = "cannot copy the window from the screen";
            return false;
        }
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace qor
