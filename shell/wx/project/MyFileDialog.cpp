/*
 * Extends the wx file dialog with a check box through a customize hook.
 */
#include "shell/wx/project/MyFileDialog.h"

namespace qor {

CMyFileDialog::CMyFileDialog(wxWindow* parent, const wxString& wildcard, int32_t& noAsk)
    : wxFileDialog(parent, "Add Files to Project", wxString(), wxString(), wildcard,
                   wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST),
      hook_(noAsk) {
    // wx keeps a pointer to the hook while the dialog is shown, so the hook is a member.
    SetCustomizeHook(hook_);
}

void CMyFileDialog::Hook::AddCustomControls(wxFileDialogCustomize& customizer) {
    wxFileDialogCheckBox* check = customizer.AddCheckBox("Enable project files auto-update after build");
    // The sense is inverted: noAsk 0 shows a checked box, and unchecking it stores 1. The click
    // writes straight through the reference, so the caller's variable must outlive the dialog.
    check->SetValue(noAsk_ == 0);
    check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { noAsk_ = event.IsChecked() ? 0 : 1; });
}

} // namespace qor
