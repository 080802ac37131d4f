/*
 * Moves trap settings between a TrapSettings object and the dialog's controls, with a
 * TrapDialogModel built afresh for each direction. The model's static group table names the
 * control ids, so one loop serves every trap group, and a range control id of 0 marks a group
 * without a range. The lists are filled on construction, before the transfers select entries in
 * them. The typed text goes back into the model's fields, and the settings are changed only
 * through its Save.
 */
#include "debugviews/wx/TrapCxxx.h"

#include "debug/target/TrapDialogModel.h"
#include "platform/wx/WxText.h"

#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

namespace qor {

namespace {

// A missing control or one of another class reads as no selection.
int Selection(wxWindow* window) {
    auto* combo = wxDynamicCast(window, wxComboBox);
    return combo ? combo->GetSelection() : wxNOT_FOUND;
}

void Select(wxWindow* window, int index) {
    if (auto* combo = wxDynamicCast(window, wxComboBox))
        combo->SetSelection(index);
}

void FillList(wxWindow* window, const std::vector<std::string>& texts) {
    auto* list = wxDynamicCast(window, wxComboBox);
    if (!list)
        return;
    list->Clear();
    for (const std::string& text : texts)
        list->Append(ToWx(text));
}

std::string Text(wxWindow* window) {
    auto* edit = wxDynamicCast(window, wxTextCtrl);
    return edit ? FromWx(edit->GetValue()) : std::string();
}

// The limit is two above the digit count, so 4 digits admit "0x12FF".
void SetText(wxWindow* window, const std::string& text, int digits) {
    if (auto* edit = wxDynamicCast(window, wxTextCtrl)) {
        edit->SetMaxLength(static_cast<unsigned long>(digits) + 2); // room for a typed "0x"
        // ChangeValue, unlike SetValue, sends no text event.
        edit->ChangeValue(ToWx(text));
    }
}

} // namespace

TrapCxxx::TrapCxxx(TrapSettings& settings, wxWindow* parent) : QorDialog(parent, TemplateId), settings_(settings) {
    const auto& types = TrapDialogModel::TypeNames();
    for (const TrapGroupLayout& group : TrapDialogModel::Groups()) {
        FillList(Item(static_cast<uint32_t>(group.typeControl)), {types.begin(), types.end()});
        if (group.rangeControl != 0)
            FillList(Item(static_cast<uint32_t>(group.rangeControl)), TrapDialogModel::RangeTexts(group));
    }
}

bool TrapCxxx::TransferDataToWindow() {
    const TrapDialogModel model(settings_);
    for (size_t g = 0; g < model.fields.size(); ++g) {
        const TrapGroupLayout& group = TrapDialogModel::Groups()[g];
        const TrapGroupFields& fields = model.fields[g];
        Select(Item(static_cast<uint32_t>(group.typeControl)), fields.type);
        SetText(Item(static_cast<uint32_t>(group.addressControl)), fields.address, group.addressDigits);
        if (group.rangeControl != 0)
            Select(Item(static_cast<uint32_t>(group.rangeControl)), fields.range);
        SetText(Item(static_cast<uint32_t>(group.maskControl)), fields.mask, group.maskDigits);
        SetText(Item(static_cast<uint32_t>(group.valueControl)), fields.value, group.valueDigits);
    }
    return true;
}

bool TrapCxxx::TransferDataFromWindow() {
    // Starting from the stored settings keeps the model's own range value for a group that has no
    // range control.
    TrapDialogModel model(settings_);
    for (size_t g = 0; g < model.fields.size(); ++g) {
        const TrapGroupLayout& group = TrapDialogModel::Groups()[g];
        TrapGroupFields& fields = model.fields[g];
        // No selection is -1 and becomes entry 0, so the model gets no negative index.
        fields.type = std::max(0, Selection(Item(static_cast<uint32_t>(group.typeControl))));
        fields.address = Text(Item(static_cast<uint32_t>(group.addressControl)));
        if (group.rangeControl != 0)
            fields.range = std::max(0, Selection(Item(static_cast<uint32_t>(group.rangeControl))));
        fields.mask = Text(Item(static_cast<uint32_t>(group.maskControl)));
        fields.value = Text(Item(static_cast<uint32_t>(group.valueControl)));
    }
    int bad = 0;
    // On failure Save leaves the id of the refused control in bad, which is used below to find the
    // field; returning false keeps the dialog open.
    if (model.Save(settings_, bad))
        return true;
    wxMessageBox("The field does not hold a hexadecimal value.", GetTitle(), wxOK | wxICON_EXCLAMATION, this);
    if (wxWindow* field = Item(static_cast<uint32_t>(bad))) {
        field->SetFocus();
        if (auto* edit = wxDynamicCast(field, wxTextCtrl))
            edit->SelectAll();
    }
    return false;
}

} // namespace qor
