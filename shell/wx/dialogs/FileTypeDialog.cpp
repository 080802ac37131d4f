/*
 * Feeds the radio buttons and the name field into a FileTypeForm and, after each change, lets the
 * form decide whether the name field and OK are enabled.
 */
#include "shell/wx/dialogs/FileTypeDialog.h"

#include "platform/wx/WxText.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace qor {

namespace {
constexpr uint32_t NameField = 1110;
// The radio buttons in the order of the choices.
constexpr uint32_t ChoiceButtons[] = {1167, 1168, 3302, 3303, 3304, 1169};
} // namespace

CFileType::CFileType(wxWindow* parent, int choice) : QorDialog(parent, TemplateId), form_(choice) {
    // The position in ChoiceButtons is the choice number, so button 3302 stands for choice 2. A
    // missing button is skipped without renumbering the others.
    for (int i = 0; i < 6; ++i) {
        auto* button = wxDynamicCast(Item(ChoiceButtons[i]), wxRadioButton);
        if (!button)
            continue;
        button->SetValue(i == choice);
        button->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) {
            form_.SetChoice(i);
            Update();
        });
    }
    Bind(
        wxEVT_TEXT,
        [this](wxCommandEvent& event) {
            form_.SetName(FromWx(event.GetString()));
            Update();
        },
        NameField);
    // SetValue raises no radio button event, so the first enabled states must be set by hand.
    Update();
}

void CFileType::Update() {
    if (wxWindow* name = Item(NameField))
        name->Enable(form_.NameEnabled());
    if (wxWindow* ok = Item(IdOk))
        ok->Enable(form_.OkEnabled());
}

} // namespace qor
