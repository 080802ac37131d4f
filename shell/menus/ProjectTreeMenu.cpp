/*
 * Builds the project tree's context menu from the item under the cursor and carries out the
 * command chosen from it. Ignoring and removing go through the tree's key handlers, so menu and
 * keys act alike; only adding a folder is done here.
 */
#include "shell/menus/ProjectTreeMenu.h"

#include "common/Paths.h"
#include "project/ProjectTreeKeys.h"

namespace qor {

std::vector<PopupItem> ProjectTreeMenu(const CProjectTree::Item* hit, const ProjectFileList& files,
                                       const std::string& projectFolder) {
    using namespace ProjectTreeMenuId;
    const PopupItem addFolder = PopupCommand(AddFolder, "Add Project Folder");
    // An item without a parent is treated like empty space: it cannot be ignored or removed here.
    if (!hit || !hit->parent)
        return {addFolder};
    // A folder offers both directions, while a file gets only the one that flips its ignored flag.
    if (hit->IsFolder())
        return {PopupTitle(hit->name),
                PopupSeparator(),
                PopupCommand(CancelIgnore, "Cancel ignore\t>"),
                PopupCommand(Ignore, "Ignore Folder\t<"),
                PopupCommand(Remove, "Remove Folder (pull contents here)\tShift+Del"),
                addFolder};
    // Looked up before the lines below read the entry's path and flag.
    if (files.FindEntry(hit->entry) == files.End())
        return {};
    return {PopupTitle(PathMakeRelative(hit->entry->path, projectFolder)), PopupSeparator(),
            hit->entry->ignored ? PopupCommand(CancelIgnore, "Cancel Ignored\t>")
                                : PopupCommand(Ignore, "Ignore File\t<"),
            PopupCommand(Remove, "Remove File from project\tShift+Del"), addFolder};
}

bool RunProjectTreeMenuCommand(int id, CProjectTree& tree, ProjectFileList& files, CProjectTree::Item* hit,
                               const ProjectTreeMenuHooks& hooks) {
    using namespace ProjectTreeMenuId;
    const ProjectTreeKeyHooks keyHooks{hooks.deleteHexFile};
    switch (id) {
    case CancelIgnore:
    case Ignore:
        return ProjectTreeIgnoreKey(hit, id == Ignore ? '<' : '>', keyHooks);
    case Remove:
        return ProjectTreeRemoveKey(tree, files, hit, keyHooks);
    case AddFolder: {
        const std::optional<std::string> title = hooks.askFolderTitle ? hooks.askFolderTitle() : std::nullopt;
        // A missing hook, a cancelled dialog and an empty title all end here, with the tree
        // untouched.
        if (!title || title->empty())
            return false;
        CProjectTree::Item* parent = hit && hit->parent ? hit->parent : nullptr;
        return tree.InsertProjectFolderItem(parent, hit, *title, false) != nullptr;
    }
    default:
        return false;
    }
}

} // namespace qor
