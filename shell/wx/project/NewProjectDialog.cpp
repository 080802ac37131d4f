/*
 * Keeps a NewProjectForm in step with the dialog's controls. The name field and the folder chooser
 * change the form, Update shows the resulting location and OK state, and OK runs the form's
 * Confirm with the prompt and the profile.
 */
#include "shell/wx/project/NewProjectDialog.h"

#include "platform/wx/WxText.h"
#include "shell/wx/dialogs/DirDialog.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

namespace qor {

namespace {
enum : uint32_t { ProjectNameField = 1110, ProjectLocationField = 1002, ProjectBrowseButton = 1166 };
}

// The form gets its start folder from the given location, the profile, the documents folder and
// the working directory, and must exist before the controls are filled from it.
CNewDialog::CNewDialog(wxWindow* parent, PromptIf& prompt, SettingsStore& profile, const std::string& location,
                       const std::string& caption, const std::string& initialName)
    : QorDialog(parent, TemplateId), prompt_(prompt), profile_(profile),
      form_(NewProjectForm::StartFolder(location, profile, FromWx(wxStandardPaths::Get().GetDocumentsDir()),
                                        FromWx(wxGetCwd())),
            initialName) {
    if (!caption.empty())
        SetTitle(ToWx(caption));
    // ChangeValue raises no text event, so the form receives the initial name through its
    // constructor instead.
    if (auto* name = wxDynamicCast(Item(ProjectNameField), wxTextCtrl))
        name->ChangeValue(ToWx(initialName));
    Bind(
        wxEVT_TEXT,
        [this](wxCommandEvent& event) {
            form_.SetName(FromWx(event.GetString()));
            Update();
        },
        ProjectNameField);
    Bind(wxEVT_BUTTON, &CNewDialog::OnBrowse, this, ProjectBrowseButton);
    if (auto* field = wxDynamicCast(Item(ProjectLocationField), wxTextCtrl))
        field->ChangeValue(ToWx(form_.BaseFolder()));
    // With no initial name the field keeps showing the bare base folder, and the OK button is left
    // as it is until the first edit or browse calls Update.
    if (!initialName.empty())
        Update();
}

void CNewDialog::Update() {
    if (wxWindow* ok = Item(IdOk))
        ok->Enable(form_.OkEnabled());
    if (auto* field = wxDynamicCast(Item(ProjectLocationField), wxTextCtrl))
        field->ChangeValue(ToWx(form_.Location()));
}

void CNewDialog::OnBrowse(wxCommandEvent&) {
    CDirDialog chooser(this, prompt_);
    // Browsing starts from the base folder, not from the displayed location, which Update takes
    // from the form's Location.
    chooser.SetResultFolder(form_.BaseFolder());
    if (chooser.ShowModal() != IdOk)
        return;
    form_.SetBaseFolder(chooser.ResultFolder());
    Update();
}

bool CNewDialog::TransferDataFromWindow() {
    return form_.Confirm(prompt_, profile_);
}

} // namespace qor
