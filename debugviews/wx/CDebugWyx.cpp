// The Wyx debug bar's window; see CDebugWyx.h.
#include "debugviews/wx/CDebugWyx.h"

#include "debugviews/DebugBarLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace qor {

CDebugWyx::CDebugWyx(wxWindow* parent, DebugBarModel& model)
    : wxScrolledWindow(parent, TemplateId, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxTAB_TRAVERSAL),
      model_(model) {
    SetName("Debug");
    CreateControls();
    const wxSize area = ConvertDialogToPixels(wxSize(DebugBarTemplate::Width, DebugBarTemplate::Height));
    SetVirtualSize(area);
    SetMinSize(wxSize(area.x, -1));
    SetScrollRate(0, 10);
    model_.SetView(this);
    model_.OnCreated();
}

CDebugWyx::~CDebugWyx() {
    model_.StopPoll();
    model_.SetView(nullptr);
}

void CDebugWyx::CreateControls() {
    for (const DebugBarControl& row : DebugBarControls()) {
        const wxPoint place = ConvertDialogToPixels(wxPoint(row.x, row.y));
        const wxSize size = ConvertDialogToPixels(wxSize(row.width, row.height));
        const bool right = (row.style & DebugBarStyle::Right) != 0;
        wxWindow* control = nullptr;
        switch (row.kind) {
        case DebugBarControlKind::Group:
            control = new wxStaticBox(this, row.id, row.text, place, size);
            break;
        case DebugBarControlKind::Label:
            control = new wxStaticText(this, row.id, row.text, place, size);
            break;
        case DebugBarControlKind::Edit: {
            long style = wxTE_PROCESS_ENTER | (right ? wxTE_RIGHT : 0);
            if (row.style & DebugBarStyle::ReadOnly)
                style |= wxTE_READONLY;
            auto* edit = new wxTextCtrl(this, row.id, "", place, size, style);
            edit->Bind(wxEVT_TEXT_ENTER, &CDebugWyx::OnEnter, this);
            control = edit;
            break;
        }
        case DebugBarControlKind::Button:
        case DebugBarControlKind::IconButton:
            control = new wxButton(this, row.id, row.text, place, size, wxBU_EXACTFIT);
            control->Bind(wxEVT_BUTTON, &CDebugWyx::OnButton, this);
            break;
        case DebugBarControlKind::Check:
            control = new wxCheckBox(this, row.id, row.text, place, size);
            break;
        case DebugBarControlKind::DropList:
            // The drop-down height of the template is the open list's; the closed box is one row.
            control = new wxChoice(this, row.id, place, wxSize(size.x, -1));
            break;
        case DebugBarControlKind::Combo:
            control = new wxComboBox(this, row.id, "", place, wxSize(size.x, -1));
            break;
        case DebugBarControlKind::Spin:
            control = new wxSpinButton(this, row.id, place, size, wxSP_VERTICAL | wxSP_ARROW_KEYS);
            break;
        }
        if (row.style & DebugBarStyle::Hidden)
            control->Hide();
        controls_[row.id] = control;
    }
}

wxWindow* CDebugWyx::Control(int id) const {
    auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

bool CDebugWyx::IsControlShown(int id) const {
    wxWindow* control = Control(id);
    return control && control->IsShown();
}

void CDebugWyx::ShowControl(int id, bool shown) {
    if (wxWindow* control = Control(id))
        control->Show(shown);
}

void CDebugWyx::EnableControl(int id, bool enabled) {
    if (wxWindow* control = Control(id))
        control->Enable(enabled);
}

std::string CDebugWyx::ControlText(int id) const {
    wxWindow* control = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        return edit->GetValue().ToStdString();
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
        return combo->GetValue().ToStdString();
    return control ? control->GetLabel().ToStdString() : std::string();
}

void CDebugWyx::SetControlText(int id, const std::string& text) {
    wxWindow* control = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->ChangeValue(text);
    else if (auto* combo = dynamic_cast<wxComboBox*>(control))
        combo->ChangeValue(text);
    else if (control)
        control->SetLabel(text);
}

void CDebugWyx::SetTextColour(int id, uint32_t colour) {
    if (wxWindow* control = Control(id)) {
        control->SetForegroundColour(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        control->Refresh();
    }
}

void CDebugWyx::SetCheck(int id, bool checked) {
    if (auto* box = dynamic_cast<wxCheckBox*>(Control(id)))
        box->SetValue(checked);
}

int CDebugWyx::ControlItemCount(int id) const {
    if (auto* list = dynamic_cast<wxItemContainer*>(Control(id)))
        return static_cast<int>(list->GetCount());
    return 0;
}

void CDebugWyx::OnButton(wxCommandEvent& event) {
    model_.RunCommand(static_cast<CommandId>(event.GetId()));
}

void CDebugWyx::OnEnter(wxCommandEvent&) {
    SetFocus();
}

} // namespace qor
