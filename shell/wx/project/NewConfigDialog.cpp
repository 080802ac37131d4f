/*
 * Connects the fields of the new-configuration dialog to a NewConfigForm. Typing a name proposes a
 * folder, browsing replaces that folder, and OK passes both texts to the form, whose answer
 * decides whether the transfer succeeds.
 */
#include "shell/wx/project/NewConfigDialog.h"

#include "common/Paths.h"
#include "platform/wx/WxText.h"
#include "shell/wx/dialogs/DirDialog.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>

namespace qor {

namespace {
enum : uint32_t { ExistingConfigList = 1324, NameField = 1001, FolderField = 1316, BrowseButton = 1317 };
}

CNewConfig::CNewConfig(wxWindow* parent, PromptIf& prompt, const std::vector<std::string>& names,
                       const std::string& projectFolder)
    : QorDialog(parent, TemplateId), prompt_(prompt), projectFolder_(projectFolder), form_(names, projectFolder) {
    if (auto* list = wxDynamicCast(Item(ExistingConfigList), wxListBox))
        for (const std::string& name : names)
            list->Append(ToWx(name));
    // Each edit of the name overwrites the folder field, including a folder typed or browsed to
    // before, so the name is best entered first. ChangeValue sends no text event of its own.
    Bind(
        wxEVT_TEXT,
        [this](wxCommandEvent& event) {
            if (auto* folder = wxDynamicCast(Item(FolderField), wxTextCtrl))
                folder->ChangeValue(ToWx(NewConfigForm::FolderForName(FromWx(event.GetString()))));
        },
        NameField);
    Bind(wxEVT_BUTTON, &CNewConfig::OnBrowse, this, BrowseButton);
}

void CNewConfig::OnBrowse(wxCommandEvent&) {
    CDirDialog chooser(this, prompt_);
    chooser.SetResultFolder(projectFolder_);
    if (chooser.ShowModal() != IdOk)
        return;
    // The chooser starts in the project folder and its result is shown relative to that folder;
    // cancelling leaves the field as it was.
    if (auto* folder = wxDynamicCast(Item(FolderField), wxTextCtrl))
        folder->ChangeValue(ToWx(PathMakeRelative(chooser.ResultFolder(), projectFolder_)));
}

bool CNewConfig::TransferDataFromWindow() {
    auto* name = wxDynamicCast(Item(NameField), wxTextCtrl);
    auto* folder = wxDynamicCast(Item(FolderField), wxTextCtrl);
    if (!name || !folder)
        return false;
    bool done = form_.Confirm(FromWx(name->GetValue()), FromWx(folder->GetValue()), prompt_);
    // The folder field is rewritten even when Confirm fails, then with the stored folder; after
    // success it shows the form's final folder. An empty stored folder leaves the user's text
    // alone.
    if (!form_.StoredFolder().empty())
        folder->ChangeValue(ToWx(done ? form_.Folder() : form_.StoredFolder()));
    return done;
}

} // namespace qor
