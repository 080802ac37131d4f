// The window of the Project Settings dialog (template 201) over its model shell/ProjectSettings:
// the frame's controls from the template, the nine pages' controls made once through the page
// host as siblings of them, and every user action handed to the model, after which the window
// copies the model's form back into its controls.
#pragma once
#include "platform/DialogPageHost.h"
#include "platform/wx/QorDialog.h"
#include "shell/settings/ProjectSettings.h"

namespace qor {

class CSettingN : public QorDialog {
public:
    // The model must be initialised (ProjectSettings::InitDialog). Check Error() afterwards.
    CSettingN(wxWindow* parent, ProjectSettings& settings);

    bool TransferDataFromWindow() override;
    const std::string& PageError() const { return pages_.Error(); }

    // Copies the model's form into the controls, and the user's input back into the form.
    void ShowForm();
    void ReadForm();
    // Selects a tab as a click on it does.
    void ClickTab(int tab);

private:
    // Reads the controls, runs the model's action, shows the result.
    template <typename Action>
    void Run(Action action) {
        ReadForm();
        action();
        ShowForm();
    }
    void BindActions();

    ProjectSettings& settings_;
    DialogPageHost pages_;
    bool showing_ = false;
};

} // namespace qor
