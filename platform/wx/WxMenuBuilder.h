// Builds wx menus and the frame's key table from the declarative menu tables
// (platform/MenuTable.h). Item ids become wx ids through ToWxId; texts keep every byte.
#pragma once
#include "platform/MenuTable.h"

#include <string>
#include <vector>
#include <wx/accel.h>
#include <wx/menu.h>

namespace qor {

// Items whose command has no wx id are left out and their texts appended to `refused`.
wxMenu* BuildMenu(const std::vector<MenuItem>& items, std::vector<std::string>& refused);
// Each popup of `popups` becomes one menu of the bar.
wxMenuBar* BuildMenuBar(const std::vector<MenuItem>& popups, std::vector<std::string>& refused);
// Keys that cannot be read, or commands without a wx id, are left out and their texts
// appended to `refused`.
wxAcceleratorTable BuildAcceleratorTable(const std::vector<AcceleratorKey>& keys, std::vector<std::string>& refused);

} // namespace qor
