#include "shell/wx/menus/WxPopupMenu.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxText.h"

namespace qor {

wxMenu* BuildPopupMenu(const std::vector<PopupItem>& items) {
    auto* menu = new wxMenu;
    FillPopupMenu(menu, items);
    return menu;
}

void FillPopupMenu(wxMenu* menu, const std::vector<PopupItem>& items) {
    while (menu->GetMenuItemCount())
        menu->Destroy(menu->FindItemByPosition(0));
    for (const PopupItem& item : items) {
        switch (item.kind) {
        case PopupItem::Kind::Separator:
            menu->AppendSeparator();
            break;
        case PopupItem::Kind::Title:
            menu->Append(wxID_ANY, ToWx(item.text))->Enable(false);
            break;
        case PopupItem::Kind::SubMenu:
            // GTK draws no check mark on a sub-menu's own item: the " *" of its name tells a
            // mixed group, its items tell the rest.
            menu->AppendSubMenu(BuildPopupMenu(item.items), ToWx(item.text));
            break;
        case PopupItem::Kind::Command: {
            const int id = ToWxId(static_cast<CommandId>(item.id));
            if (id == WxNoCommandId)
                break;
            if (item.checked)
                menu->AppendCheckItem(id, ToWx(item.text))->Check(true);
            else
                menu->Append(id, ToWx(item.text));
            break;
        }
        }
    }
}

} // namespace qor
