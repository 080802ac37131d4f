// The Help menu's documentation popup and the Tools menu's external tools, built from the files
// of an installation folder so that documents and programs are added by copying them there.
// One design for both: a tree of file and folder entries, files sorted by their menu text
// (equal texts keep their scan order), folders after the files sorted by name, command ids
// given in scan order from the menu's first id, folders that hold nothing usable left out.
//
// `DocumentationMenu` lists "*.pdf" by the title inside (or the file name and " (protected?)")
// and "*.chm" by name, marking equal texts with their file names. `ToolsMenu` lists executable
// files by their product name (else their name) and ".desktop" entries by their Name. Opening an
// entry goes through a launcher that takes an argv array: a document goes to the desktop's
// opener as one argument, a program is started itself, never through a shell.
#pragma once
#include "platform/CommandRouter.h"
#include "shell/menus/PopupMenuModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

// Starts a program detached from the IDE; false when it could not be started.
using LaunchFunction = std::function<bool(const std::vector<std::string>& argv)>;

struct FolderMenuNode {
    CommandId id = 0; // 0 for a folder
    std::string text;
    std::string name; // the file or folder name as found
    bool duplicate = false;
    std::vector<FolderMenuNode> children;
    // For a tool: the command that starts it.
    std::vector<std::string> argv;
};

class FolderMenu {
public:
    virtual ~FolderMenu() = default;

    // Scans the folder once (later calls return at once); true when it gave an entry.
    bool Prepare(const std::string& rootFolder, CommandId firstId);
    bool Empty() const { return nodes_.empty(); }
    const std::vector<FolderMenuNode>& Nodes() const { return nodes_; }

    // The entry with the command id, searching each entry before its children; null when none.
    const FolderMenuNode* FindMenuNode(CommandId id) const;
    // The file of the entry relative to the root ("sub/file.pdf"); empty when no entry has it.
    std::string RelativePath(CommandId id) const;

protected:
    // The menu items of the tree, "&" doubled.
    std::vector<PopupItem> Items() const;
    std::string Root() const { return root_; }

private:
    // Adds the file entries of one folder to `list`, advancing `nextId`.
    virtual void ScanFiles(const std::string& folder, std::vector<FolderMenuNode>& list, CommandId& nextId) = 0;
    virtual bool MarksDuplicates() const { return false; }
    bool ScanFolder(const std::string& folder, std::vector<FolderMenuNode>& list, CommandId& nextId);

protected:
    void InsertFile(std::vector<FolderMenuNode>& list, FolderMenuNode node) const;

private:
    std::string root_;
    std::vector<FolderMenuNode> nodes_;
    bool prepared_ = false;
};

class DocumentationMenu : public FolderMenu {
public:
    // Appends the tree's items; false, and nothing appended, when it is empty.
    bool AppendTo(std::vector<PopupItem>& popup) const;
    // Opens the document of the entry with the desktop's opener; false when no entry has the id.
    bool OpenDocumentationItem(CommandId id, const LaunchFunction& launch) const;

private:
    void ScanFiles(const std::string& folder, std::vector<FolderMenuNode>& list, CommandId& nextId) override;
    bool MarksDuplicates() const override { return true; }
};

class ToolsMenu : public FolderMenu {
public:
    // The "External Tools..." popup's items; none when the tree is empty.
    std::optional<std::vector<PopupItem>> CreatePopup() const;
    // Starts the tool of the entry; false when no entry has the id or it could not start.
    bool OpenToolsItem(CommandId id, const LaunchFunction& launch) const;

private:
    void ScanFiles(const std::string& folder, std::vector<FolderMenuNode>& list, CommandId& nextId) override;
};

// A ".desktop" entry's Name and its Exec line split into arguments (quotes honoured, field codes
// such as %f dropped); false when it has no Exec line, which leaves the entry out.
bool ReadDesktopEntry(const std::string& path, std::string& name, std::vector<std::string>& argv);

} // namespace qor
