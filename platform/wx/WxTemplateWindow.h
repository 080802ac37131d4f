// Fills a window with the controls of one compiled dialog template, as the dialog and pane
// bases do: the window takes the system's dialog font, at least at the template's point size, its
// client size from the template's size in the base units of that font, and one control per
// record, placed from its top-left corner.
#pragma once
#include "platform/DialogTemplateReader.h"
#include "platform/wx/WxControlFactory.h"

#include <optional>
#include <string>
#include <wx/gdicmn.h>

namespace qor {

struct WxTemplateLayout {
    DialogTemplateInfo info;
    std::string caption;
    wxSize clientSize;
};

// Nothing, with `error` set, when there is no template `templateId` or it does not fit its
// bytes; no control is made then.
std::optional<WxTemplateLayout> BuildTemplateControls(wxWindow* window, WxControlFactory& factory, uint32_t templateId,
                                                      std::string& error);

} // namespace qor
