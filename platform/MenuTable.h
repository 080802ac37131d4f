// Menus and key tables as declarative data compiled into the program: each menu is a list of
// items with the command ids and texts the programs have always used ("&Save\tCtrl+S": '&'
// marks the mnemonic, "&&" is a literal '&', the key after the tab is the item's shortcut).
// The wx side builds real menus and accelerator tables from them (platform/wx/WxMenuBuilder.h);
// the dynamic menus find their items here by id.
#pragma once
#include "platform/CommandRouter.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum class MenuItemKind { Command, Check, Radio, Separator, Popup };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Command;
    CommandId id = 0;
    std::string text;
    std::vector<MenuItem> items; // the entries of a popup
};

inline MenuItem MenuCommand(CommandId id, std::string text) {
    return {MenuItemKind::Command, id, std::move(text), {}};
}
// Items whose command shows a check or radio mark (its update rule decides the mark).
inline MenuItem MenuCheck(CommandId id, std::string text) {
    return {MenuItemKind::Check, id, std::move(text), {}};
}
inline MenuItem MenuRadio(CommandId id, std::string text) {
    return {MenuItemKind::Radio, id, std::move(text), {}};
}
inline MenuItem MenuSeparator() {
    return {MenuItemKind::Separator, 0, {}, {}};
}
inline MenuItem MenuPopup(std::string text, std::vector<MenuItem> items) {
    return {MenuItemKind::Popup, 0, std::move(text), std::move(items)};
}

// A key of the frame's key table that no menu item shows ("F4", "Ctrl+Shift+Tab").
struct AcceleratorKey {
    std::string key;
    CommandId id;
};

// The first item with the id, searching popups depth first; null when there is none.
const MenuItem* FindMenuItem(const std::vector<MenuItem>& items, CommandId id);

// The shortcut part of an item text (after the tab), empty when there is none.
std::string_view MenuShortcut(std::string_view text);

} // namespace qor
