// "Generate EFU File" (template 237): the proposed eFuse file in an editor, saved under a name
// the user chooses as often as wanted; Close saves nothing.
#pragma once
#include "platform/Prompt.h"
#include "platform/wx/QorDialog.h"
#include "shell/settings/EfuFile.h"

namespace qor {

class CEfuFileDialog : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 237;
    CEfuFileDialog(wxWindow* parent, PromptIf& prompt, EfuFileProposal proposal);

    void SaveAs();

private:
    PromptIf& prompt_;
    EfuFileProposal proposal_;
};

} // namespace qor
