/*
 * Connects the controls of the import dialog to a BinImport model. ReadFields copies the user's
 * entries into the model and ShowModel writes the model back to the controls; both button handlers
 * read first, let the model act, then show the result. Import closes the dialog only when the
 * model reports success.
 */
#include "shell/wx/project/WxBinImport.h"

#include "buildsys/BinaryImport.h"
#include "common/Paths.h"
#include "platform/wx/WxFileChooser.h"
#include "platform/wx/WxText.h"

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {

// chooser_ starts out pointing at the dialog's own chooser, so ownChooser_ must stay declared
// before it.
WxBinImport::WxBinImport(wxWindow* parent, const std::string& projectFolder, PromptIf& prompt)
    : QorDialog(parent, BinImport::TemplateId), model_(projectFolder), prompt_(prompt),
      ownChooser_(std::make_unique<WxFileChooser>(this)), chooser_(ownChooser_.get()) {
    if (auto* segments = dynamic_cast<wxComboBox*>(Item(BinImport::IdSegment)))
        for (std::string_view segment : BinaryImportSegments)
            segments->Append(ToWx(segment));
    // Bound after the base's handler of button 1, so it runs first and replaces it.
    Bind(wxEVT_BUTTON, &WxBinImport::OnImport, this, BinImport::IdImport);
    // Unlike the Import button, this one opens the chooser and leaves the dialog open.
    Bind(wxEVT_BUTTON, &WxBinImport::OnSelect, this, BinImport::IdSelect);
    ShowModel();
}

void WxBinImport::ShowModel() {
    auto setText = [this](uint32_t id, const std::string& text) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(Item(id)))
            field->ChangeValue(ToWx(text));
    };
    setText(BinImport::IdSourcePath, model_.SourcePath());
    setText(BinImport::IdDestination, model_.Destination());
    setText(BinImport::IdSymbol, model_.Symbol());
    // The model's segment is used as a row number, so the rows must keep the order of
    // BinaryImportSegments in which the constructor added them.
    if (auto* segments = dynamic_cast<wxComboBox*>(Item(BinImport::IdSegment)))
        segments->SetSelection(static_cast<int>(model_.Segment()));
    if (auto* message = dynamic_cast<wxStaticText*>(Item(BinImport::IdMessage)))
        message->SetLabelText(ToWx(model_.Message()));
    if (wxWindow* import = Item(BinImport::IdImport))
        import->Enable(model_.ImportEnabled());
}

// The source path is not read back: it enters the model through OnBrowse. A combo box without a
// selection gives -1 and leaves the model's segment unchanged.
void WxBinImport::ReadFields() {
    if (auto* field = dynamic_cast<wxTextCtrl*>(Item(BinImport::IdDestination)))
        model_.SetDestination(FromWx(field->GetValue()));
    if (auto* field = dynamic_cast<wxTextCtrl*>(Item(BinImport::IdSymbol)))
        model_.SetSymbol(FromWx(field->GetValue()));
    if (auto* segments = dynamic_cast<wxComboBox*>(Item(BinImport::IdSegment));
        segments && segments->GetSelection() >= 0)
        model_.SelectSegment(static_cast<size_t>(segments->GetSelection()));
}

void WxBinImport::OnSelect(wxCommandEvent&) {
    // Entries typed so far must be in the model first, or ShowModel would overwrite them with
    // older values after the file is chosen.
    ReadFields();
    if (std::optional<std::string> path = chooser_->ChooseFile(model_.BrowseRequest())) {
        model_.OnBrowse(*path);
        ShowModel();
    }
}

void WxBinImport::OnImport(wxCommandEvent&) {
    ReadFields();
    const bool written = model_.OnConvert(prompt_);
    // Shown on failure too, so the model's message and button state appear while the dialog stays
    // open.
    ShowModel();
    if (!written)
        return;
    // EndModal is valid only for a dialog run with ShowModal; one shown modeless is hidden
    // instead.
    if (IsModal())
        EndModal(IdOk);
    else
        Hide();
}

} // namespace qor
