/*
 * Shows a proposed eFuse file as editable text and writes it to a file the user picks. The
 * proposal fills the editor once; from then on SaveAs reads the control, so the user's edits are
 * what is written. Saving does not end the dialog, so it can be repeated.
 */
#include "shell/wx/settings/EfuFileDialog.h"

#include "common/Paths.h"
#include "platform/wx/WxText.h"

#include <wx/filedlg.h>
#include <wx/textctrl.h>

namespace qor {

namespace {
constexpr uint32_t TextField = 1001;
constexpr uint32_t SaveAsButton = 1002;
} // namespace

CEfuFileDialog::CEfuFileDialog(wxWindow* parent, PromptIf& prompt, EfuFileProposal proposal)
    : QorDialog(parent, TemplateId), prompt_(prompt), proposal_(std::move(proposal)) {
    // Without a template there are no controls to fill; the caller finds the reason in Error().
    if (!Error().empty())
        return;
    if (auto* text = dynamic_cast<wxTextCtrl*>(Item(TextField)))
        text->ChangeValue(ToWx(proposal_.text));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SaveAs(); }, int(SaveAsButton));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IdOk); }, int(IdOk));
}

void CEfuFileDialog::SaveAs() {
    wxFileDialog chooser(this, "Save As", ToWx(proposal_.folder), ToWx(proposal_.fileName),
                         DialogFilter("eFuse file (*.efu)|*.efu|All Files (*.*)|*.*||"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    std::string path = FromWx(chooser.GetPath());
    // A name without an extension gets one: "key" becomes "key.efu", while "key.txt" stays.
    if (PathExtension(path).empty())
        path += ".efu";
    auto* text = dynamic_cast<wxTextCtrl*>(Item(TextField));
    if (!text || !SaveEfuFile(path, FromWx(text->GetValue())))
        prompt_.MessageBox("Cannot create file", "Generate EFU File", PromptButtons::Ok, PromptIcon::Error);
}

} // namespace qor
