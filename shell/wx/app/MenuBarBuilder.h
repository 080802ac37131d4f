// Builds wx menus from the frame's menu tables (shell/MainFrameMenus.h).
#pragma once
#include "shell/MainFrameMenus.h"

#include <wx/menu.h>

namespace qor {

wxMenuBar* BuildMenuBar(FrameMenuId id);
// Appends the items to the menu (popups as sub-menus).
void AppendMenuItems(wxMenu* menu, const std::vector<MenuItem>& items);
// Replaces the items from `first` on with items[first..].
void ReplaceMenuItemsFrom(wxMenu* menu, size_t first, const std::vector<MenuItem>& items);

} // namespace qor
