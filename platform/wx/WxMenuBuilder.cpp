/*
 * Turns the declarative menu and key tables into wx objects. BuildMenuBar hands its popups to
 * BuildMenu, which calls itself for nested ones, and the same `refused` list goes down through
 * every level, so the caller finds all left-out texts in one place. Menu items and keys take their
 * ids from the same ToWxId, so a key fires the command of the menu item that shares its id.
 */
#include "platform/wx/WxMenuBuilder.h"

#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxText.h"

namespace qor {

wxMenu* BuildMenu(const std::vector<MenuItem>& items, std::vector<std::string>& refused) {
    auto* menu = new wxMenu;
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItemKind::Separator:
            menu->AppendSeparator();
            break;
        case MenuItemKind::Popup:
            menu->AppendSubMenu(BuildMenu(item.items, refused), ToWx(item.text));
            break;
        case MenuItemKind::Command:
        case MenuItemKind::Check:
        case MenuItemKind::Radio: {
            int id = ToWxId(item.id);
            if (id == WxNoCommandId) {
                refused.push_back(item.text);
                break;
            }
            wxItemKind kind = item.kind == MenuItemKind::Check   ? wxITEM_CHECK
                              : item.kind == MenuItemKind::Radio ? wxITEM_RADIO
                                                                 : wxITEM_NORMAL;
            menu->Append(id, ToWx(item.text), wxEmptyString, kind);
            break;
        }
        }
    }
    return menu;
}

wxMenuBar* BuildMenuBar(const std::vector<MenuItem>& popups, std::vector<std::string>& refused) {
    auto* bar = new wxMenuBar;
    // Entries of another kind at the top level are passed over and not noted in `refused`.
    for (const MenuItem& popup : popups)
        if (popup.kind == MenuItemKind::Popup)
            bar->Append(BuildMenu(popup.items, refused), ToWx(popup.text));
    return bar;
}

wxAcceleratorTable BuildAcceleratorTable(const std::vector<AcceleratorKey>& keys, std::vector<std::string>& refused) {
    std::vector<wxAcceleratorEntry> entries;
    for (const AcceleratorKey& key : keys) {
        wxAcceleratorEntry entry;
        int id = ToWxId(key.id);
        if (id == WxNoCommandId || !entry.FromString(ToWx(key.key))) {
            refused.push_back(key.key);
            continue;
        }
        // FromString reads just the modifiers and the key, so the command id is added here:
        // "Ctrl+S" gives wxACCEL_CTRL and 'S', then the id joins them.
        entry.Set(entry.GetFlags(), entry.GetKeyCode(), id);
        entries.push_back(entry);
    }
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

} // namespace qor
