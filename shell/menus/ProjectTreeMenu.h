// The context menu of the project tree: for a folder its title, ignore or take back everything
// below it, remove it (its contents move up) and add a folder; for a file its path, ignore or
// take it back, remove it from the project and add a folder; on no item only adding a folder.
// Whatever changes what the build links deletes the image, so the next build links again.
#pragma once
#include "project/ProjectFileList.h"
#include "project/ProjectTree.h"
#include "shell/menus/PopupMenuModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

namespace ProjectTreeMenuId {
inline constexpr int CancelIgnore = 33001;
inline constexpr int Ignore = 33002;
inline constexpr int Remove = 33003;
inline constexpr int AddFolder = 33004;
} // namespace ProjectTreeMenuId

// `hit` is the item under the cursor, null for none. A file whose entry is no longer in the
// file list gets no menu (empty).
std::vector<PopupItem> ProjectTreeMenu(const CProjectTree::Item* hit, const ProjectFileList& files,
                                       const std::string& projectFolder);

struct ProjectTreeMenuHooks {
    std::function<void()> deleteHexFile;
    // The title of a new folder, or none when the user cancelled.
    std::function<std::optional<std::string>()> askFolderTitle;
};

// Carries out the chosen command on the item hit; true when the tree or file list changed.
bool RunProjectTreeMenuCommand(int id, CProjectTree& tree, ProjectFileList& files, CProjectTree::Item* hit,
                               const ProjectTreeMenuHooks& hooks);

} // namespace qor
