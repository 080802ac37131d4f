// The project tree window: a view of CProjectTree, filled again from the model after every
// change. Files are dragged between folders, opened with a double click (after the click's own
// handling), taken out of the build with '<' and back with '>', removed with Shift+Delete; a
// double click on a folder renames it; the context menu does the same to the item clicked and
// adds folders. After a drop the project's file list follows the tree.
#pragma once
#include "project/ProjectTree.h"
#include "project/ProjectTreeKeys.h"

#include <functional>
#include <optional>
#include <string>
#include <wx/treectrl.h>

namespace qor {

struct ProjectTreeViewHooks {
    // Opens a project file (its absolute path) as a document.
    std::function<void(const std::string& path)> openFile;
    std::function<void()> deleteHexFile;
    // The new title of a folder, or none; without it, the "Project Folder Properties" dialog asks.
    std::function<std::optional<std::string>(const std::string& title)> askFolderTitle;
    // The tree or the file list changed (the project needs saving).
    std::function<void()> changed;
};

class CQorProjectTree : public wxTreeCtrl {
public:
    CQorProjectTree(wxWindow* parent, wxWindowID id, CProjectTree& tree, ProjectFileList& files,
                    std::string projectFolder, ProjectTreeViewHooks hooks);

    // Shows the model again, keeping the selection.
    void Refill();
    // The model item of a window item, or null.
    CProjectTree::Item* ModelItem(const wxTreeItemId& id) const;
    wxTreeItemId WindowItem(const CProjectTree::Item* item) const;
    CProjectTree::Item* SelectedModelItem() const;
    // Moves the item onto the target as a drop does, then lets the file list follow.
    void DropItem(CProjectTree::Item* target, CProjectTree::Item* item);
    void RefreshProjectFiles();

private:
    void Fill(const wxTreeItemId& parent, CProjectTree::Item& item);
    wxTreeItemId Find(const wxTreeItemId& from, const CProjectTree::Item* item) const;
    void OnBeginDrag(wxTreeEvent& event);
    void OnEndDrag(wxTreeEvent& event);
    void OnActivated(wxTreeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // The folder's new title from the hook or the "Project Folder Properties" dialog; none when
    // cancelled.
    std::optional<std::string> AskFolderTitle(const std::string& title);
    void OnExpandedOrCollapsed(wxTreeEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void Changed();

    CProjectTree& tree_;
    ProjectFileList& files_;
    std::string projectFolder_;
    ProjectTreeViewHooks hooks_;
    CProjectTree::Item* dragged_ = nullptr;
    bool filling_ = false;
};

} // namespace qor
