// What the keys of the project tree do to the tree and the file list: '<' leaves the selected
// file (or every file of the selected folder) out of the build, '>' takes it back, Shift+Delete
// removes a file from the project or a folder with its contents pulled up. Any change to what the
// build uses makes the last image stale, so the caller's hook deletes the configuration's HEX
// file. The source files themselves stay on disk.
#pragma once
#include "project/ProjectTree.h"

#include <functional>

namespace qor {

struct ProjectTreeKeyHooks {
    std::function<void()> deleteHexFile;
};

// '<' or '>' on the selected item; false (nothing changes) for other characters or no item.
bool ProjectTreeIgnoreKey(CProjectTree::Item* selected, char key, const ProjectTreeKeyHooks& hooks);

// Shift+Delete on the selected item; false when nothing was removed.
bool ProjectTreeRemoveKey(CProjectTree& tree, ProjectFileList& files, CProjectTree::Item* selected,
                          const ProjectTreeKeyHooks& hooks);

} // namespace qor
