// The window of the C Optimization settings dialog (template 200) over its form
// shell/OptimSettingsForm: Set All and Clear All go through the form, OK reads the controls back.
// WxOptimiserService runs it as the shell's optimiser service.
#pragma once
#include "platform/wx/QorDialog.h"
#include "shell/services/OptimiserServiceIf.h"
#include "shell/settings/OptimSettingsForm.h"

namespace qor {

class COptimDialog : public QorDialog {
public:
    // Check Error() afterwards, as for every QorDialog.
    COptimDialog(wxWindow* parent, const OptimOptions& options);

    bool TransferDataFromWindow() override;
    const OptimSettingsForm& Form() const { return form_; }

private:
    void ShowForm();
    void ReadControls();

    OptimSettingsForm form_;
};

class WxOptimiserService : public OptimiserServiceIf {
public:
    explicit WxOptimiserService(wxWindow* parent) : parent_(parent) {}
    bool RunOptimiserDialog(OptimOptions& options) override;

private:
    wxWindow* parent_;
};

} // namespace qor
