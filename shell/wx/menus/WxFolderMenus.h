// The Help menu's Documentation popup and the Tools menu's "External Tools..." popup put into a
// menu bar: wherever the Documentation popup still holds its "init..." placeholder (12999) it
// gets the documents of the folder (or "(no valid documentation in doc folder)"), and the Tools
// menu's placeholder 7591 is replaced by a separator and the tools popup when the tools folder
// gave one. The folders are scanned once per run by the menu objects; every new menu bar of the
// frame is filled from what they found.
#pragma once
#include "shell/menus/FolderMenu.h"

#include <string>

class wxMenuBar;

namespace qor {

void FillFolderMenus(wxMenuBar* bar, DocumentationMenu& documentation, const std::string& docFolder, ToolsMenu& tools,
                     const std::string& toolsFolder);

} // namespace qor
