// The part of menu building that the frame's menus need beyond the platform's menu builder:
// replacing the tail of an open popup, and the keys of a new menu bar taken at once.
#pragma once
#include "platform/MenuTable.h"

#include <wx/frame.h>
#include <wx/menu.h>

namespace qor {

// Replaces the items from `first` on with items[first..]; items without a wx id are left out.
void ReplaceMenuItemsFrom(wxMenu* menu, size_t first, const std::vector<MenuItem>& items);

// The keys of the frame's menu bar as it is now answer the very next key press. GTK learns of a
// new bar's keys only when its loop is next idle, which a user typing on (or a busy loop) puts
// off: until then Ctrl+S and F7 of a bar just set did nothing.
void TakeMenuKeysAtOnce(wxFrame& frame);

} // namespace qor
