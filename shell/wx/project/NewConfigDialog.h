// "New Configuration": a name and its destination folder below the project folder, checked
// and created on OK by NewConfigForm.
#pragma once
#include "platform/Prompt.h"
#include "platform/wx/QorDialog.h"
#include "shell/dialogs/NewConfigForm.h"

#include <string>
#include <vector>

namespace qor {

class CNewConfig : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 198;

    CNewConfig(wxWindow* parent, PromptIf& prompt, const std::vector<std::string>& names,
               const std::string& projectFolder);

    bool TransferDataFromWindow() override;
    const NewConfigForm& Form() const { return form_; }

private:
    void OnBrowse(wxCommandEvent& event);

    PromptIf& prompt_;
    std::string projectFolder_;
    NewConfigForm form_;
};

} // namespace qor
