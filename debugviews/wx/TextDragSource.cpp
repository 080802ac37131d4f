// The drag loop of a text drag.
#include "debugviews/wx/TextDragSource.h"

#include "platform/wx/WxText.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>

namespace qor {

bool RunDragDrop(wxWindow* origin, const TextDrag& owner) {
    const std::string bytes = owner.DragBytes();
    if (bytes.empty())
        return true;
    wxTextDataObject data(ToWxWindows1252(bytes));
    wxDropSource source(data, origin);
    return source.DoDragDrop(wxDrag_AllowMove) != wxDragError;
}

} // namespace qor
