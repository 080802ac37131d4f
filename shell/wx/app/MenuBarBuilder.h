// The part of menu building that the frame's menus rebuilt on opening need beyond the platform's
// menu builder: replacing the tail of an open popup.
#pragma once
#include "platform/MenuTable.h"

#include <wx/menu.h>

namespace qor {

// Replaces the items from `first` on with items[first..]; items without a wx id are left out.
void ReplaceMenuItemsFrom(wxMenu* menu, size_t first, const std::vector<MenuItem>& items);

} // namespace qor
