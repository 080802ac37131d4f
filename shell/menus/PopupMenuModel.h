// A context menu as data: what a pane pops up at the cursor, built without a window so that
// tests read its items, ids, check marks and sub-menus; the wx side turns it into a real menu
// (shell/wx/menus/WxPopupMenu.h). Unlike the frame's menu tables, whose marks come from update rules,
// a pop-up carries its marks with it: it is built fresh for the moment it is shown.
#pragma once
#include <string>
#include <vector>

namespace qor {

struct PopupItem {
    enum class Kind {
        Command,
        Separator,
        Title,   // grayed text that cannot be chosen (what the menu is about)
        SubMenu, // `items` pop up under `text`
    };
    Kind kind = Kind::Command;
    int id = 0;
    std::string text;
    bool checked = false;
    std::vector<PopupItem> items;
};

inline PopupItem PopupCommand(int id, std::string text, bool checked = false) {
    return {PopupItem::Kind::Command, id, std::move(text), checked, {}};
}
inline PopupItem PopupSeparator() {
    return {PopupItem::Kind::Separator, 0, {}, false, {}};
}
inline PopupItem PopupTitle(std::string text) {
    return {PopupItem::Kind::Title, 0, std::move(text), false, {}};
}
inline PopupItem PopupSubMenu(std::string text, std::vector<PopupItem> items, bool checked = false) {
    return {PopupItem::Kind::SubMenu, 0, std::move(text), checked, std::move(items)};
}

} // namespace qor
