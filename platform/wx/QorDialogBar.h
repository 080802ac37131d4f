// The base of every dockable pane that shows a dialog template (the build pane, the output
// pane, the Wyx debug bar): a panel with the template's controls on the themed dialog face,
// never smaller than 150 by 150 pixels in the pane host.
#pragma once
#include "platform/wx/WxControlFactory.h"
#include "platform/wx/WxDialogBackground.h"

#include <string>
#include <wx/panel.h>

namespace qor {

class QorDialogBar : public wxPanel, public WxThemedWindow {
public:
    static constexpr int MinimumSize = 150;

    // Check Error() afterwards: a missing or malformed template leaves an empty pane.
    QorDialogBar(wxWindow* parent, uint32_t templateId);

    const std::string& Error() const { return error_; }
    WxControlFactory& Controls() { return controls_; }

    void RefreshDialogColours() override { controls_.ApplyDialogColours(); }

private:
    WxControlFactory controls_;
    std::string error_;
};

} // namespace qor
