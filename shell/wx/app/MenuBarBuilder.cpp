#include "shell/wx/app/MenuBarBuilder.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxMenuBuilder.h"
#include "platform/wx/WxText.h"

namespace qor {

void ReplaceMenuItemsFrom(wxMenu* menu, size_t first, const std::vector<MenuItem>& items) {
    while (menu->GetMenuItemCount() > first)
        menu->Destroy(menu->FindItemByPosition(first));
    std::vector<std::string> refused;
    for (size_t i = first; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        size_t position = menu->GetMenuItemCount();
        switch (item.kind) {
        case MenuItemKind::Separator:
            menu->InsertSeparator(position);
            break;
        case MenuItemKind::Popup:
            menu->Insert(position, wxID_ANY, ToWx(item.text), BuildMenu(item.items, refused));
            break;
        case MenuItemKind::Command:
        case MenuItemKind::Check:
        case MenuItemKind::Radio: {
            int id = ToWxId(item.id);
            if (id == WxNoCommandId)
                break;
            wxItemKind kind = item.kind == MenuItemKind::Check   ? wxITEM_CHECK
                              : item.kind == MenuItemKind::Radio ? wxITEM_RADIO
                                                                 : wxITEM_NORMAL;
            menu->Insert(position, id, ToWx(item.text), wxString(), kind);
            break;
        }
        }
    }
}

} // namespace qor
