// The project tree: the user's folders with the project's files in them, in project order. The
// tree window (shell/wx/project/QorProjectTree) is a view of this model; every rearrangement happens
// here, headless, and the file list then follows the tree's order (RefreshProjectFiles).
//
// Folders carry the numbers they were read with from the project file; folders made later get
// the next free number, so a number names one folder for as long as the project is open. The
// readable form that the project file stores numbers the folders again, 1, 2, 3 ... in the order
// of a depth-first walk.
#pragma once
#include "project/ProjectFileList.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class CProjectTree {
public:
    // A folder (no entry) or a file (the entry of the project's file list, which owns it).
    struct Item {
        std::string name; // a folder's title; files show their entry's text
        ProjectFileEntry* entry = nullptr;
        bool expanded = false;
        int number = 0; // a folder's number; 0 for files and the root
        Item* parent = nullptr;
        std::vector<std::unique_ptr<Item>> children;

        bool IsFolder() const { return entry == nullptr; }
        bool HasChildren() const { return !children.empty(); }
    };

    CProjectTree();
    CProjectTree(const CProjectTree&) = delete;
    CProjectTree& operator=(const CProjectTree&) = delete;

    // The invisible root that holds the top-level items.
    Item& Root() { return *root_; }
    const Item& Root() const { return *root_; }

    // Appends a folder as the last child of the folder numbered `parentNumber` (the root for 0);
    // false when there is no such parent.
    bool AddFolder(std::string_view name, int number, int parentNumber, bool expanded);
    // Appends a file item after the last child of the folder numbered `folderNumber` (the root
    // when the number is not positive or no folder has it).
    Item* InsertFileItem(int folderNumber, ProjectFileEntry* entry);
    // A new folder under `parent` (the root when null), directly after `after` when that is one of
    // its children, else last; it gets the next free number.
    Item* InsertProjectFolderItem(Item* parent, const Item* after, std::string_view name, bool expanded);
    void Clear();

    // The folder with that number (depth-first), or null.
    Item* FindFolder(int number);
    // The file item of the entry, or null.
    Item* FindItemOfEntry(const ProjectFileEntry* entry);
    // The number of the folder that new files go into when `selected` is selected: the folder
    // itself, a file's folder, or the root (0).
    static int FolderNumberForNewFiles(const Item* selected);

    // Moves the item with everything below it to the place the target gives: the root or no
    // target, last in the root; a file, or a collapsed folder with children, directly before it;
    // any other folder, as its last child. False, changing nothing, when there is no item, the
    // target is the item or lies inside it.
    bool MoveTreeItem(Item* target, Item* item);
    // Sets the ignored flag of a file's entry, or of every file below a folder.
    static void SetTreeItemFlags(Item* item, bool ignored);
    // Removes a folder and puts its contents, in order, where MoveTreeItem would with the folder's
    // previous sibling as target, or its parent when it has none. False for a file or the root.
    bool RemoveFolderPullContents(Item* folder);
    // Removes the item and everything below it; false for the root or an item of another tree.
    bool RemoveItem(Item* item);
    // A folder takes a non-empty new title; false otherwise.
    static bool RenameFolder(Item* folder, std::string_view title);

    // The readable form: folder lines "title;parent;expanded" and file lines "folder;text".
    void EnumerateTree(const ProjectFileList& files, std::string_view projectFolder,
                       std::vector<std::string>& folderLines, std::vector<std::string>& fileLines) const;
    // Reorders the file list to the order of the file items (depth-first).
    void RefreshProjectFiles(ProjectFileList& files) const;

private:
    std::unique_ptr<Item> root_;
    int lastNumber_ = 0;
};

// Adds a file to the list and to the tree, in the folder that the selection gives (see
// FolderNumberForNewFiles); the new item, or null (nothing changes) when the list holds the file.
CProjectTree::Item* AddFileToProjectTree(CProjectTree& tree, ProjectFileList& files, const CProjectTree::Item* selected,
                                         const std::string& path, bool ignored);

// What a file item shows: the path relative to the project folder, " [link only]" for objects
// and libraries, then " [ignored]" (kinds the build uses) or " [export ignored]" (the others)
// when the file is ignored; "???" when the entry is not in the list.
std::string ProjectTreeFileText(const ProjectFileList& files, const ProjectFileEntry* entry,
                                std::string_view projectFolder);

} // namespace qor
