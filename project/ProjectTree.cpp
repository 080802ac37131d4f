/*
 * Keeps a project's folders and files as a tree under an invisible root and turns it into the
 * project file's lines. Each item is owned by its parent's child list, while a file item only
 * points to an entry that the file list owns; an item without an entry is a folder. Moving and
 * dissolving folders both detach items first and then insert them by one shared placement rule.
 * Changes to the tree don't reorder the file list, so RefreshProjectFiles has to be called
 * afterwards to bring it into tree order.
 */
#include "project/ProjectTree.h"

#include "project/ProjectFileItems.h"

#include <algorithm>
#include <functional>

namespace qor {

namespace {

using Item = CProjectTree::Item;

// Sets only the upward link; the caller still has to put the item into the parent's child list.
std::unique_ptr<Item> MakeItem(Item* parent) {
    auto item = std::make_unique<Item>();
    item->parent = parent;
    return item;
}

// An item counts as inside itself. With the root as ancestor this also tells whether an item
// belongs to this tree.
bool IsInside(const Item* item, const Item* ancestor) {
    for (const Item* up = item; up; up = up->parent)
        if (up == ancestor)
            return true;
    return false;
}

// The item must have a parent, so callers rule out the root first. An item that isn't found gives
// the child count, which is no valid index.
size_t IndexInParent(const Item* item) {
    const auto& siblings = item->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == item)
            return i;
    return siblings.size();
}

// Ownership moves out before the emptied slot is erased, so the item and everything below it live
// on in the result. Dropping the result destroys them.
std::unique_ptr<Item> Detach(Item* item) {
    auto& siblings = item->parent->children;
    size_t index = IndexInParent(item);
    std::unique_ptr<Item> owned = std::move(siblings[index]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(index));
    owned->parent = nullptr;
    return owned;
}

// Puts a detached item where the placement rule of a move puts it.
void Place(Item& root, Item* target, std::unique_ptr<Item> item) {
    // Starts from last place in the target or root; the condition below switches to the slot
    // directly before the target. With root children a, F and F collapsed but not empty, the index
    // is 1 and the result is a, item, F.
    Item* parent = target ? target : &root;
    size_t index = parent->children.size();
    if (target && target != &root && (!target->IsFolder() || (!target->expanded && target->HasChildren()))) {
        parent = target->parent;
        index = IndexInParent(target);
    }
    item->parent = parent;
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

// Tests a child before what lies below it, and never tests the starting item itself. A search from
// the root therefore can't return the root.
template <typename ItemT, typename Visit>
ItemT* FindDepthFirst(ItemT* item, const Visit& match) {
    for (auto& child : item->children) {
        if (match(*child))
            return child.get();
        if (ItemT* found = FindDepthFirst<ItemT>(child.get(), match))
            return found;
    }
    return nullptr;
}

int HighestNumber(const Item& item) {
    int highest = item.number;
    for (const auto& child : item.children)
        highest = std::max(highest, HighestNumber(*child));
    return highest;
}

} // namespace

// The root is the one item in the tree without a parent, and its number 0 stands for the top
// level.
CProjectTree::CProjectTree() : root_(MakeItem(nullptr)) {
    root_->expanded = true;
}

// Parents must be added before their subfolders, or the lookup fails. The root needs its own case
// because FindFolder doesn't test it. The number isn't checked for duplicates; a later lookup
// finds the first in depth-first order.
bool CProjectTree::AddFolder(std::string_view name, int number, int parentNumber, bool expanded) {
    Item* parent = parentNumber == 0 ? root_.get() : FindFolder(parentNumber);
    if (!parent)
        return false;
    auto folder = MakeItem(parent);
    folder->name = std::string(name);
    folder->number = number;
    folder->expanded = expanded;
    parent->children.push_back(std::move(folder));
    lastNumber_ = std::max(lastNumber_, number);
    return true;
}

// The entry must not be null, or the item would count as a folder. The returned pointer stays
// valid when siblings are added, because the child list holds pointers and not the items
// themselves.
CProjectTree::Item* CProjectTree::InsertFileItem(int folderNumber, ProjectFileEntry* entry) {
    Item* parent = folderNumber > 0 ? FindFolder(folderNumber) : nullptr;
    if (!parent)
        parent = root_.get();
    auto file = MakeItem(parent);
    file->entry = entry;
    parent->children.push_back(std::move(file));
    return parent->children.back().get();
}

CProjectTree::Item* CProjectTree::InsertProjectFolderItem(Item* parent, const Item* after, std::string_view name,
                                                          bool expanded) {
    if (!parent)
        parent = root_.get();
    auto folder = MakeItem(parent);
    folder->name = std::string(name);
    folder->expanded = expanded;
    // Looks at both the last number given and the tree: with 4 and 7 the new folder gets 8.
    // Keeping the last number means that a removed folder's number isn't given out again before
    // Clear.
    folder->number = std::max(lastNumber_, HighestNumber(*root_)) + 1;
    lastNumber_ = folder->number;
    size_t index = parent->children.size();
    // An `after` from another parent is ignored, and the folder goes last.
    if (after && after->parent == parent)
        index = IndexInParent(after) + 1;
    Item* made = folder.get();
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(index), std::move(folder));
    return made;
}

// Destroys all items below the root, so item pointers held elsewhere become invalid. Numbering
// starts again at 1.
void CProjectTree::Clear() {
    root_->children.clear();
    lastNumber_ = 0;
}

CProjectTree::Item* CProjectTree::FindFolder(int number) {
    // The folder test matters for 0, the number that file items carry.
    return FindDepthFirst(root_.get(), [number](const Item& item) { return item.IsFolder() && item.number == number; });
}

CProjectTree::Item* CProjectTree::FindItemOfEntry(const ProjectFileEntry* entry) {
    // Folders have a null entry, so without this check a null argument would match the first
    // folder.
    if (!entry)
        return nullptr;
    return FindDepthFirst(root_.get(), [entry](const Item& item) { return item.entry == entry; });
}

int CProjectTree::FolderNumberForNewFiles(const Item* selected) {
    if (selected && !selected->IsFolder())
        selected = selected->parent;
    return selected ? selected->number : 0;
}

// Both checks come before anything is detached, so a refused move leaves the tree untouched. A
// target inside the moved item would go away with it and leave no place in the tree to insert at.
bool CProjectTree::MoveTreeItem(Item* target, Item* item) {
    if (!item || item == root_.get() || !IsInside(item, root_.get()))
        return false;
    if (target && (IsInside(target, item) || !IsInside(target, root_.get())))
        return false;
    // The item is detached before Place works out the index, so the index fits the shortened list.
    // Moving a before c in a, b, c leaves b, c, finds c at 1 and gives b, a, c.
    Place(*root_, target, Detach(item));
    return true;
}

// The flag lives in the file list's entry, so the list sees the change at once.
void CProjectTree::SetTreeItemFlags(Item* item, bool ignored) {
    if (!item)
        return;
    if (item->entry)
        item->entry->ignored = ignored;
    for (auto& child : item->children)
        SetTreeItemFlags(child.get(), ignored);
}

bool CProjectTree::RemoveFolderPullContents(Item* folder) {
    if (!folder || folder == root_.get() || !folder->IsFolder() || !IsInside(folder, root_.get()))
        return false;
    // The target is chosen while the folder still has its place among its siblings; after Detach
    // its parent link is gone.
    size_t index = IndexInParent(folder);
    Item* target = index > 0 ? folder->parent->children[index - 1].get() : folder->parent;
    std::unique_ptr<Item> removed = Detach(folder);
    // Each child is placed on its own. With a file x before a folder holding a and b, a goes
    // before x, then b before x, which gives a, b, x. The emptied folder is destroyed on return.
    for (auto& child : removed->children)
        Place(*root_, target, std::move(child));
    return true;
}

bool CProjectTree::RemoveItem(Item* item) {
    if (!item || item == root_.get() || !IsInside(item, root_.get()))
        return false;
    // The result is dropped on purpose, which destroys the item and its subtree. The entries of
    // its files stay in the file list.
    Detach(item);
    return true;
}

// The root is refused because it has no parent.
bool CProjectTree::RenameFolder(Item* folder, std::string_view title) {
    if (!folder || !folder->IsFolder() || !folder->parent || title.empty())
        return false;
    folder->name = std::string(title);
    return true;
}

void CProjectTree::EnumerateTree(const ProjectFileList& files, std::string_view projectFolder,
                                 std::vector<std::string>& folderLines, std::vector<std::string>& fileLines) const {
    folderLines.clear();
    fileLines.clear();
    int counter = 0;
    // The stored text is the path alone: cutting the shown text at its first '[' would also cut
    // a path that holds one. Titles and paths are escaped: a ';' in them would end the item.
    std::function<void(const Item&, int)> walk = [&](const Item& folder, int folderNumber) {
        for (const auto& child : folder.children) {
            if (child->entry) {
                size_t index = files.FindEntry(child->entry);
                std::string text = index == files.End() ? "???" : ProjectFilePath(child->entry->path, projectFolder);
                fileLines.push_back(std::to_string(folderNumber) + ";" + EscapeItemText(text));
            } else {
                // The line is added before the counter goes up, so the nth folder line describes
                // folder n and a parent's line comes before its children's. Expanded folders A
                // with B inside, then C, give "A;0;1", "B;1;1" and "C;0;1", and a file in B starts
                // with "2;".
                folderLines.push_back(EscapeItemText(child->name) + ";" + std::to_string(folderNumber) + ";" +
                                      (child->expanded ? "1" : "0"));
                walk(*child, ++counter);
            }
        }
    };
    walk(*root_, 0);
}

void CProjectTree::RefreshProjectFiles(ProjectFileList& files) const {
    size_t position = 0;
    std::function<void(const Item&)> walk = [&](const Item& folder) {
        for (const auto& child : folder.children) {
            if (child->entry) {
                // The position advances only after a successful move, so an entry the list doesn't
                // move leaves no gap in the order.
                if (files.MoveTo(child->entry, position))
                    ++position;
            } else {
                walk(*child);
            }
        }
    };
    walk(*root_);
}

CProjectTree::Item* AddFileToProjectTree(CProjectTree& tree, ProjectFileList& files, const CProjectTree::Item* selected,
                                         const std::string& path, bool ignored) {
    const int folder = CProjectTree::FolderNumberForNewFiles(selected);
    // The list decides first: if it refuses the file, the tree isn't touched.
    size_t index = files.Insert(path, ignored, folder);
    if (index == files.End())
        return nullptr;
    return tree.InsertFileItem(folder, &files[index]);
}

std::string ProjectTreeFileText(const ProjectFileList& files, const ProjectFileEntry* entry,
                                std::string_view projectFolder) {
    if (!entry || files.FindEntry(entry) == files.End())
        return "???";
    std::string text = ProjectFilePath(entry->path, projectFolder);
    // Both suffixes can appear on one file, this one first. They are only for display;
    // EnumerateTree stores the path without them.
    if (entry->kind == FileKind::Object || entry->kind == FileKind::Library)
        text += " [link only]";
    if (entry->ignored)
        text += (entry->kind & FileKind::Built) ? " [ignored]" : " [export ignored]";
    return text;
}

} // namespace qor
