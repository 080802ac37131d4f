/*
 * Carries out the tree's key commands on the selected item, then reports whether anything was
 * done. The hook runs after the change, and an unset hook is skipped.
 */
#include "project/ProjectTreeKeys.h"

namespace qor {

bool ProjectTreeIgnoreKey(CProjectTree::Item* selected, char key, const ProjectTreeKeyHooks& hooks) {
    // A folder without a parent is refused, so the tree's root cannot be switched as a whole.
    if (!selected || (key != '<' && key != '>') || (selected->IsFolder() && !selected->parent))
        return false;
    CProjectTree::SetTreeItemFlags(selected, key == '<');
    if (hooks.deleteHexFile)
        hooks.deleteHexFile();
    return true;
}

bool ProjectTreeRemoveKey(CProjectTree& tree, ProjectFileList& files, CProjectTree::Item* selected,
                          const ProjectTreeKeyHooks& hooks) {
    if (!selected)
        return false;
    if (selected->IsFolder())
        return tree.RemoveFolderPullContents(selected);
    ProjectFileEntry* entry = selected->entry;
    const bool wasIgnored = entry->ignored; // the entry dies with the removal
    if (!tree.RemoveItem(selected))
        return false;
    // The tree item goes first; the file list is touched only once the tree has agreed to the
    // removal.
    size_t index = files.FindEntry(entry);
    if (index != files.End())
        files.RemoveAt(index);
    // A file that was already ignored took no part in the build, so removing it leaves the HEX
    // file alone.
    if (!wasIgnored && hooks.deleteHexFile)
        hooks.deleteHexFile();
    return true;
}

} // namespace qor
