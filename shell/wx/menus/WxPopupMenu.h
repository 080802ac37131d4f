// A pop-up of the panes (shell/menus/PopupMenuModel.h) as a wx menu: command ids through ToWxId,
// check marks and grayed titles as the model gives them.
#pragma once
#include "shell/menus/PopupMenuModel.h"

#include <vector>
#include <wx/menu.h>

namespace qor {

// The caller owns the menu; items whose id has no wx form are left out.
wxMenu* BuildPopupMenu(const std::vector<PopupItem>& items);
// Empties the menu and appends the items: a menu of the bar rebuilt as it opens.
void FillPopupMenu(wxMenu* menu, const std::vector<PopupItem>& items);

} // namespace qor
