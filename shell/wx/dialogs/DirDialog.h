// "Select Folder": a list of roots, the folder tree of the chosen root opened down to the start
// folder, and on request a row to create a new folder. A view of FolderChooser; the process's
// current folder is never changed.
#pragma once
#include "platform/Prompt.h"
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/FolderChooser.h"

#include <memory>
#include <string>
#include <vector>
#include <wx/treectrl.h>

namespace qor {

class CDirDialog : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 168;

    // Without a lister the file system is read; without roots, "/" and the home folder.
    CDirDialog(wxWindow* parent, PromptIf& prompt, FolderListerIf* lister = nullptr,
               std::vector<std::string> roots = {});

    // Before showing: the folder to start from. After: the chosen folder (OK) or the start (Cancel).
    void SetResultFolder(const std::string& folder) { result_ = folder; }
    const std::string& ResultFolder() const { return result_; }
    void SetAllowCreate(bool allow) { allowCreate_ = allow; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The tree window, for tests.
    wxTreeCtrl* Tree() const;
    const FolderChooser* Chooser() const { return chooser_.get(); }

private:
    void FillTreeWindow();
    void AddChildren(const wxTreeItemId& parent, const FolderChooser::Node& node);
    void ShowCurrent();
    void OnSelChanged(wxTreeEvent& event);
    void OnOpenItem(wxTreeEvent& event);
    void OnRoot(wxCommandEvent& event);
    void OnCreate(wxCommandEvent& event);

    PromptIf& prompt_;
    FileSystemFolderLister fileSystem_;
    FolderListerIf& lister_;
    std::vector<std::string> roots_;
    std::unique_ptr<FolderChooser> chooser_;
    std::string result_;
    bool allowCreate_ = false;
    bool filling_ = false;
};

} // namespace qor
