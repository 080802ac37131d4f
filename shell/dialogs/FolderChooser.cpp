/*
 * Builds a folder tree under one of several roots, filled on demand, and keeps the chosen path in
 * current_. The constructor picks the root and the start folder, and FillTree opens the branch
 * down to it; after that Expand fills one level at a time, Select moves current_ and ChooseRoot
 * builds a new tree. FullPath derives a path from the parent links and currentRoot_. Node pointers
 * obtained before a FillTree must not be used after it, as the old tree is destroyed.
 */
#include "shell/dialogs/FolderChooser.h"

#include "common/Paths.h"

#include <algorithm>

namespace qor {

namespace {

// "/a/b" for "/a/b/" and "\a\b"; "/" stays.
std::string Normalised(std::string_view folder) {
    std::string path = PathToFileSystem(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Join(const std::string& folder, const std::string& name) {
    // The root "/" already ends with the separator: "/" and "a" give "/a", not "//a", which would
    // not match a target in FillBranch.
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool IsBelow(const std::string& path, const std::string& folder) {
    if (path == folder)
        return true;
    // The added slash keeps "/home2" from counting as below "/home".
    std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    return path.starts_with(prefix);
}

} // namespace

FolderChooser::FolderChooser(FolderListerIf& lister, PromptIf& prompt, std::vector<std::string> roots,
                             std::string startFolder)
    : lister_(lister), prompt_(prompt), roots_(std::move(roots)), top_(std::make_unique<Node>()) {
    for (std::string& root : roots_)
        root = Normalised(root);
    if (roots_.empty())
        roots_.emplace_back("/");
    start_ = Normalised(startFolder);
    if (start_.empty() || !PathIsAbsolute(start_))
        start_ = roots_.front();
    // The deepest root holding the start folder; with none of them, the first root.
    size_t best = 0;
    int chosen = -1;
    for (size_t i = 0; i < roots_.size(); ++i) {
        // The longest match wins: for "/home/a" the roots "/" (size 1) and "/home" (size 5) lead
        // to the second.
        if (IsBelow(start_, roots_[i]) && roots_[i].size() >= best) {
            best = roots_[i].size();
            chosen = static_cast<int>(i);
        }
    }
    if (chosen < 0) {
        chosen = 0;
        start_ = roots_.front();
    }
    startRoot_ = currentRoot_ = chosen;
    current_ = start_;
    FillTree(start_);
}

std::string FolderChooser::FullPath(const Node* node) const {
    std::vector<const std::string*> names;
    for (; node && node != top_.get(); node = node->parent)
        names.push_back(&node->name);
    std::string path = roots_[static_cast<size_t>(currentRoot_)];
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path = Join(path, **it);
    return path;
}

void FolderChooser::FillTree(const std::string& target) {
    top_ = std::make_unique<Node>();
    // The old nodes are gone, so the pointer is cleared before the filling starts. It stays null
    // when the target is the root itself or was not found.
    selected_ = nullptr;
    selected_ = FillBranch(roots_[static_cast<size_t>(currentRoot_)], top_.get(), target);
}

FolderChooser::Node* FolderChooser::FillBranch(const std::string& folder, Node* parent, const std::string& target) {
    parent->filled = true;
    auto names = lister_.SubFolders(folder);
    if (!names) {
        prompt_.MessageBox("Drive Not Ready", "Select Folder", PromptButtons::Ok, PromptIcon::Warning);
        return nullptr;
    }
    std::erase_if(*names, [](const std::string& name) { return name.empty() || name == "." || name == ".."; });
    std::sort(names->begin(), names->end());
    parent->hasChildren = !names->empty();
    Node* found = nullptr;
    for (const std::string& name : *names) {
        auto node = std::make_unique<Node>();
        node->name = name;
        node->parent = parent;
        std::string full = Join(folder, name);
        // The raw pointer is taken before the move and stays valid after it, because the node
        // itself lives on the heap.
        Node* made = node.get();
        parent->children.push_back(std::move(node));
        // Each step goes one folder deeper into the target, so the descent ends with its path.
        if (full == target) {
            made->image = OpenFolder;
            // Provisional: FillBranch replaces it with the real answer once the folder could be
            // listed.
            made->hasChildren = true;
            made->open = true;
            FillBranch(full, made, target);
            found = made;
        } else if (target.starts_with(full + "/")) {
            // With the target "/a/b" the folder "/a" is opened and descended into, while "/a/bc"
            // or "/ab" would not match because of the slash in the test.
            made->image = OpenFolder;
            made->hasChildren = true;
            made->open = true;
            if (Node* below = FillBranch(full, made, target))
                found = below;
        }
    }
    return found;
}

FolderChooser::Node* FolderChooser::Mutable(const Node* node) {
    // Only nodes of this chooser's tree come back from the view.
    return const_cast<Node*>(node);
}

void FolderChooser::Select(const Node* node) {
    if (!node || node == top_.get())
        return;
    selected_ = node;
    current_ = FullPath(node);
}

void FolderChooser::Expand(const Node* node) {
    if (!node || node == top_.get() || node->filled)
        return;
    std::string path = FullPath(node);
    // The folder's own path as target matches none of its children, whose paths are longer, so
    // just one level is filled.
    FillBranch(path, Mutable(node), path);
}

void FolderChooser::ChooseRoot(int index) {
    if (index < 0 || index >= static_cast<int>(roots_.size()))
        return;
    // Going back to the initial root restores the start folder; another root opens at its top.
    if (index != startRoot_) {
        currentRoot_ = index;
        current_ = roots_[static_cast<size_t>(index)];
    } else {
        currentRoot_ = startRoot_;
        current_ = start_;
    }
    FillTree(current_);
}

bool FolderChooser::Create(const std::string& name) {
    if (name.empty())
        return false;
    std::string path = Join(current_, name);
    // The name is tested first, so CreateFolder is not called for one that holds a '/' or is "."
    // or "..".
    if (name.find('/') != std::string::npos || name == "." || name == ".." || !lister_.CreateFolder(path)) {
        prompt_.MessageBox("Folder creation failed", "Select Folder", PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    // Only current_ moves to the new folder; the tree and selected_ are not touched here.
    current_ = path;
    return true;
}

} // namespace qor
