/*
 * Lets the user look at one finished export and pass it on. The constructor fills the box from a
 * converted copy of the text, while the buttons use the stored output, so both hand on the
 * original line ends. The window keeps references to the save context and clipboard, which must
 * outlive it.
 */
#include "portscribe/wx/ExportPreviewWindow.h"

#include "common/TextHelpers.h"
#include "platform/wx/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace qor::portscribe {

// The arguments are moved into the members, so the body reads output_.text; the parameter output
// is already emptied by then.
ExportPreviewWindow::ExportPreviewWindow(wxWindow* parent, ExportOutput output, std::string baseName,
                                         ExportPreviewServices services)
    : wxDialog(parent, wxID_ANY, "Descriptor Preview", wxDefaultPosition, wxSize(760, 520),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      output_(std::move(output)), baseName_(std::move(baseName)), services_(services) {
    text_ = new wxTextCtrl(this, PreviewTextId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
    text_->SetFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
    // The box shows lines; the text keeps its CR LF for the clipboard and the file.
    text_->ChangeValue(ToWx(CrLfToLf(output_.text)));

    auto* copy = new wxButton(this, PreviewCopyId, "Copy to Clipboard");
    auto* save = new wxButton(this, PreviewSaveId, "Save as File");
    auto* close = new wxButton(this, PreviewCloseId, "CLOSE");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(copy, 0, wxRIGHT, 8);
    buttons->Add(save, 0, wxRIGHT, 8);
    buttons->Add(close);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(text_, 1, wxEXPAND | wxALL, 8);
    layout->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(layout);

    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); });
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(PreviewCloseId); });
    // In a modal run the close box has to end the loop so that ShowModal returns to its caller;
    // Destroy is for a window shown without a loop.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (IsModal())
            EndModal(0);
        else
            Destroy();
    });
    text_->SetFocus();
}

void ExportPreviewWindow::OnCopy() {
    CopyExportToClipboard(services_.clipboard, services_.save.prompt, output_.text);
}

void ExportPreviewWindow::OnSave() {
    SaveExportFile(services_.save, output_, baseName_);
}

} // namespace qor::portscribe
