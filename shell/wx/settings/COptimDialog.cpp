// The optimiser settings dialog's controls, copied from and into its form.
#include "shell/wx/settings/COptimDialog.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>

namespace qor {

COptimDialog::COptimDialog(wxWindow* parent, const OptimOptions& options)
    : QorDialog(parent, OptimSettingsForm::TemplateId), form_(options) {
    auto onButton = [this](void (OptimSettingsForm::*change)()) {
        return [this, change](wxCommandEvent&) {
            ReadControls();
            (form_.*change)();
            ShowForm();
        };
    };
    Bind(wxEVT_BUTTON, onButton(&OptimSettingsForm::SetAll), OptimSettingsForm::IdSetAll);
    Bind(wxEVT_BUTTON, onButton(&OptimSettingsForm::ClearAll), OptimSettingsForm::IdClearAll);
    // The toolkit always shows one radio of a group as chosen, so the scope follows the user's
    // clicks instead of the radios' state: a scope no radio stands for survives OK.
    for (size_t value = 0; value < OptimSettingsForm::ScopeRadios.size(); ++value)
        Bind(
            wxEVT_RADIOBUTTON, [this, value](wxCommandEvent&) { form_.SetScope(static_cast<int32_t>(value)); },
            static_cast<int>(OptimSettingsForm::ScopeRadios[value]));
    ShowForm();
}

void COptimDialog::ShowForm() {
    for (const OptimSettingsForm::Box& box : OptimSettingsForm::Boxes())
        if (auto* check = wxDynamicCast(Item(box.id), wxCheckBox))
            check->SetValue(form_.Checked(box.id));
    if (form_.ScopeRadio() != 0)
        if (auto* radio = wxDynamicCast(Item(form_.ScopeRadio()), wxRadioButton))
            radio->SetValue(true);
}

void COptimDialog::ReadControls() {
    for (const OptimSettingsForm::Box& box : OptimSettingsForm::Boxes())
        if (auto* check = wxDynamicCast(Item(box.id), wxCheckBox))
            form_.SetChecked(box.id, check->GetValue());
}

bool COptimDialog::TransferDataFromWindow() {
    ReadControls();
    return true;
}

bool WxOptimiserService::RunOptimiserDialog(OptimOptions& options) {
    COptimDialog dialog(parent_, options);
    if (!dialog.Error().empty() || dialog.ShowModal() != QorDialog::IdOk)
        return false;
    dialog.Form().Confirm(options);
    return true;
}

} // namespace qor
