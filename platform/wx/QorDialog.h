// The base of every dialog built from one of our dialog templates: a wx dialog with the
// template's caption, size and controls (their template ids kept), on the themed dialog face.
// Static texts, group boxes, check and radio buttons and read-only edits sit on the face;
// editable fields and lists keep the system colours. Button 1 accepts (validation and data
// transfer first) and ends a modal run with 1, button 2 and Escape end it with 2.
#pragma once
#include "platform/wx/WxControlFactory.h"
#include "platform/wx/WxDialogBackground.h"

#include <string>
#include <wx/dialog.h>

namespace qor {

class QorDialog : public wxDialog, public WxThemedWindow {
public:
    static constexpr int IdOk = 1;
    static constexpr int IdCancel = 2;

    // Check Error() afterwards: a missing or malformed template leaves an empty dialog.
    QorDialog(wxWindow* parent, uint32_t templateId);

    // Why the template could not be built; empty when it was.
    const std::string& Error() const { return error_; }
    WxControlFactory& Controls() { return controls_; }
    // The control with template id `id`, or null.
    wxWindow* Item(uint32_t id) const;

    void RefreshDialogColours() override { controls_.ApplyDialogColours(); }

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    WxControlFactory controls_;
    std::string error_;
};

} // namespace qor
