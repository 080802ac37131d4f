// "New Project": the project's name and the folder it goes in; OK creates the folder (asking
// before reusing one) and remembers the base folder in the profile.
#pragma once
#include "platform/Prompt.h"
#include "platform/SettingsStore.h"
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/NewProjectForm.h"

#include <string>

namespace qor {

class CNewDialog : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 175;

    // An empty location starts at "NewProjectPath"; a caption and an initial name are optional.
    CNewDialog(wxWindow* parent, PromptIf& prompt, SettingsStore& profile, const std::string& location = {},
               const std::string& caption = {}, const std::string& initialName = {});

    bool TransferDataFromWindow() override;
    const NewProjectForm& Form() const { return form_; }
    // The rules OK applies to the folder (see NewProjectForm).
    NewProjectForm& Rules() { return form_; }

private:
    void Update();
    void OnBrowse(wxCommandEvent& event);

    PromptIf& prompt_;
    SettingsStore& profile_;
    NewProjectForm form_;
};

} // namespace qor
