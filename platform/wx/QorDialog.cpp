/*
 * Turns a dialog template into a wx dialog: the style bits decide the frame, the items become
 * child controls, and caption and size follow. A failed build stops the constructor with the
 * reason in error_. Afterwards the two button handlers end a modal run with the button's id, or
 * hide a modeless dialog without destroying it.
 */
#include "platform/wx/QorDialog.h"

#include "platform/DialogResources.h"
#include "platform/DialogStyles.h"
#include "platform/DialogTemplateReader.h"
#include "platform/wx/WxTemplateWindow.h"
#include "platform/wx/WxText.h"

namespace qor {

namespace {

long FrameStyleOf(TemplateBytes bytes) {
    const uint32_t style = DialogTemplateReader(bytes).Info().style;
    long wxStyle = 0;
    // In Win32 this constant combines two bits, so a plain non-zero test would also accept a mere
    // border.
    if ((style & dlg::WS_CAPTION) == dlg::WS_CAPTION)
        wxStyle |= wxCAPTION;
    if (style & dlg::WS_SYSMENU)
        wxStyle |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (style & dlg::WS_THICKFRAME)
        wxStyle |= wxRESIZE_BORDER;
    return wxStyle;
}

} // namespace

QorDialog::QorDialog(wxWindow* parent, uint32_t templateId) : controls_(this) {
    auto bytes = FindDialogTemplate(templateId);
    // The window must exist before child controls can be built in it, so the style is read ahead.
    Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
           bytes ? FrameStyleOf(*bytes) : wxDEFAULT_DIALOG_STYLE);
    SetEscapeId(IdCancel);
    Bind(wxEVT_BUTTON, &QorDialog::OnOk, this, IdOk);
    Bind(wxEVT_BUTTON, &QorDialog::OnCancel, this, IdCancel);
    auto layout = BuildTemplateControls(this, controls_, templateId, error_);
    if (!layout)
        return;
    SetTitle(ToWx(layout->caption));
    SetClientSize(layout->clientSize);
    controls_.ApplyDialogColours();
    if (layout->info.style & dlg::DS_CENTER)
        CentreOnParent();
}

wxWindow* QorDialog::Item(uint32_t id) const {
    wxWindowID wxId = WxControlFactory::WxIdOf(id);
    return wxId == wxID_ANY ? nullptr : FindWindow(wxId);
}

void QorDialog::OnOk(wxCommandEvent&) {
    // A failed check or transfer keeps the dialog open.
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (IsModal())
        EndModal(IdOk);
    else
        Hide();
}

void QorDialog::OnCancel(wxCommandEvent&) {
    if (IsModal())
        EndModal(IdCancel);
    else
        Hide();
}

} // namespace qor
