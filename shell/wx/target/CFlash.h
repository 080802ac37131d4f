// The device programmer dialog (template 150) over its model programmer/ProgrammerModel: the
// controls show the model, the user's actions go to it, and during an operation the dialog is
// the model's window (progress gauge, coloured result line, message boxes, the ESC poll and the
// device menu). The Help button opens the about box (template 187).
#pragma once
#include "platform/wx/QorDialog.h"
#include "programmer/ProgrammerModel.h"

#include <wx/gauge.h>

namespace qor {

class CFlash : public QorDialog, public ProgrammerViewIf {
public:
    static constexpr uint32_t TemplateId = 150;
    static constexpr uint32_t AboutTemplateId = 187;

    // Check Error() afterwards; the model must outlive the dialog. Opens the model.
    CFlash(wxWindow* parent, ProgrammerModel& model);
    ~CFlash() override;

    // The dialog's window.
    int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons) override;
    bool CheckUserAbort() override;
    void OperationChanged() override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetProgressPosition(int position) override;
    int ChooseFromList(std::string_view title, const std::vector<std::string>& items) override;

    // Copies the whole model into the controls.
    void ShowModel();
    wxGauge* Gauge() const { return gauge_; }

private:
    void BindControls();
    void ReadEdits();
    void ShowResult();
    void SetText(uint32_t id, const std::string& text);
    void EnableItem(uint32_t id, bool enable);
    void ShowItem(uint32_t id, bool show);
    void ChooseFile();
    // Runs a model operation with the dialog's input held back.
    void RunOperation(void (ProgrammerModel::*operation)());

    ProgrammerModel& model_;
    wxGauge* gauge_ = nullptr;
    int progressMinimum_ = 0;
    bool running_ = false;
};

} // namespace qor
