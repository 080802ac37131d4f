/*
 * Fills a panel with a template's controls and colours it even when the build fails, in which case
 * no template size is applied.
 */
#include "platform/wx/QorDialogBar.h"

#include "platform/wx/WxTemplateWindow.h"

namespace qor {

QorDialogBar::QorDialogBar(wxWindow* parent, uint32_t templateId) : wxPanel(parent, wxID_ANY), controls_(this) {
    SetMinSize(wxSize(MinimumSize, MinimumSize));
    if (auto layout = BuildTemplateControls(this, controls_, templateId, error_))
        SetSize(layout->clientSize);
    controls_.ApplyDialogColours();
}

} // namespace qor
