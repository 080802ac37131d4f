// The folder-built popups in a menu bar; see WxFolderMenus.h.
#include "shell/wx/menus/WxFolderMenus.h"

#include "platform/wx/WxCommandIds.h"
#include "shell/menus/FrameDynamicMenus.h"
#include "shell/menus/MainFrameMenus.h"
#include "shell/wx/menus/WxPopupMenu.h"

#include <wx/menu.h>

namespace qor {

// Both popups are recognised by the command ids of their placeholders, not by their position in
// the bar. A null bar is accepted and nothing is scanned.
void FillFolderMenus(wxMenuBar* bar, DocumentationMenu& documentation, const std::string& docFolder, ToolsMenu& tools,
                     const std::string& toolsFolder) {
    if (!bar)
        return;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        wxMenu* menu = bar->GetMenu(i);
        for (wxMenuItem* item : menu->GetMenuItems()) {
            wxMenu* sub = item->GetSubMenu();
            // GetItemLabelText leaves out mnemonics and accelerators, so the plain label is
            // compared. The count is tested before item 0 is read, and the id test passes over a
            // popup whose placeholder has gone.
            if (sub && item->GetItemLabelText() == "Documentation..." && sub->GetMenuItemCount() &&
                sub->FindItemByPosition(0)->GetId() == ToWxId(cmd::DocumentationInit)) {
                std::vector<PopupItem> found;
                documentation.Prepare(docFolder, FrameMenuCommand::FirstDocumentation);
                documentation.AppendTo(found);
                FillPopupMenu(sub, DocumentationPopup(found));
            }
        }
        // FindChildItem searches this menu's own items, not its submenus, and gives null for a
        // menu without the placeholder.
        if (wxMenuItem* init = menu->FindChildItem(ToWxId(cmd::ToolsInit))) {
            // The placeholder goes even when the tools folder gives nothing; what it does give is
            // appended at the end of the menu.
            menu->Destroy(init);
            tools.Prepare(toolsFolder, FrameMenuCommand::FirstTool);
            for (const PopupItem& extra : ExternalToolsItems(tools.CreatePopup())) {
                if (extra.kind == PopupItem::Kind::SubMenu)
                    menu->AppendSubMenu(BuildPopupMenu(extra.items), extra.text);
                else
                    menu->AppendSeparator();
            }
        }
    }
}

} // namespace qor
