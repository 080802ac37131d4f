// The model of "Select Folder": a list of roots (in place of drives) and the folder tree of the
// chosen root, read on demand, opened down to the folder the chooser starts at. Selecting an
// item makes its folder the current one; OK gives the current folder, Cancel the start folder.
// The process's current folder is never touched.
#pragma once
#include "platform/Prompt.h"
#include "shell/dialogs/FolderLister.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

class FolderChooser {
public:
    // The images of the tree's items.
    enum Image { ClosedFolder = 3, OpenFolder = 4, SelectedFolder = 5 };

    struct Node {
        std::string name;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        int image = ClosedFolder;
        bool hasChildren = false; // shows an expander
        bool open = false;        // on the way to the start folder
        bool filled = false;      // its sub-folders have been read
    };

    FolderChooser(FolderListerIf& lister, PromptIf& prompt, std::vector<std::string> roots, std::string startFolder);

    const std::vector<std::string>& Roots() const { return roots_; }
    int CurrentRoot() const { return currentRoot_; }
    // The invisible top whose children are the sub-folders of the current root.
    const Node& Top() const { return *top_; }
    const Node* Selected() const { return selected_; }
    const std::string& CurrentFolder() const { return current_; }
    const std::string& StartFolder() const { return start_; }
    std::string FullPath(const Node* node) const;

    // The user selected an item.
    void Select(const Node* node);
    // The user opens an item whose sub-folders are not read yet.
    void Expand(const Node* node);
    // Another root: its top folder; the start root again: the start folder.
    void ChooseRoot(int index);
    // "Create": true when the new folder became the current one and the dialog closes with OK.
    bool Create(const std::string& name);

    std::string Ok() const { return current_; }
    std::string Cancel() const { return start_; }

private:
    void FillTree(const std::string& target);
    Node* FillBranch(const std::string& folder, Node* parent, const std::string& target);
    Node* Mutable(const Node* node);

    FolderListerIf& lister_;
    PromptIf& prompt_;
    std::vector<std::string> roots_;
    int startRoot_ = 0, currentRoot_ = 0;
    std::string start_, current_;
    std::unique_ptr<Node> top_;
    const Node* selected_ = nullptr;
};

} // namespace qor
