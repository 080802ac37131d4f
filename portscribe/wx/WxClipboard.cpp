#include "portscribe/wx/WxClipboard.h"

#include "platform/wx/WxText.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace qor::portscribe {

bool WxClipboard::SetText(std::string_view text) {
    if (!wxTheClipboard->Open())
        return false;
    wxTheClipboard->Clear();
    // The clipboard owns the object once it is placed; a refused one is ours to free.
    auto* data = new wxTextDataObject(ToWx(text));
    const bool placed = wxTheClipboard->SetData(data);
    if (!placed)
        delete data;
    wxTheClipboard->Close();
    return placed;
}

} // namespace qor::portscribe
