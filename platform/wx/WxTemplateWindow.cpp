// The templates name a Windows typeface; wx takes the system's dialog face instead, so that
// texts look native, and the dialog units follow from whatever that face measures.
#include "platform/wx/WxTemplateWindow.h"

#include "platform/DialogControlLayout.h"
#include "platform/DialogResources.h"
#include "platform/DialogStyles.h"

#include <wx/settings.h>
#include <wx/window.h>

namespace qor {

std::optional<WxTemplateLayout> BuildTemplateControls(wxWindow* window, WxControlFactory& factory, uint32_t templateId,
                                                      std::string& error) {
    auto bytes = FindDialogTemplate(templateId);
    if (!bytes) {
        error = "there is no dialog template " + std::to_string(templateId);
        return std::nullopt;
    }
    DialogTemplateReader reader(*bytes);
    auto items = ReadDialogItems(reader, error);
    if (!items) {
        error = "dialog template " + std::to_string(templateId) + ": " + error;
        return std::nullopt;
    }
    WxTemplateLayout layout{reader.Info(), reader.CaptionText(), wxSize()};
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (layout.info.style & dlg::DS_SETFONT && layout.info.pointSize > 0)
        font.SetPointSize(std::max<int>(layout.info.pointSize, font.GetPointSize()));
    window->SetFont(font);
    const DialogBaseUnits units = BaseUnitsOf(factory);
    PixelRect size = DialogUnitsToPixels(units, {}, 0, 0, layout.info.cx, layout.info.cy);
    layout.clientSize = wxSize(size.width, size.height);
    CreateTemplateControls(*items, factory, units, {});
    return layout;
}

} // namespace qor
