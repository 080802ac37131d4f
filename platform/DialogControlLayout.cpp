/*
 * Turns parsed template records into factory requests. CreateTemplateControls sends each record
 * through ControlRequestOf, which settles class and styles and has DialogUnitsToPixels place it
 * with the units from BaseUnitsOf.
 */
#include "platform/DialogControlLayout.h"

#include "platform/ControlClasses.h"
#include "platform/DialogStyles.h"

namespace qor {

DialogBaseUnits BaseUnitsOf(const DialogHostMetrics& metrics) {
    PixelSize extent = metrics.TextExtent(BaseUnitLetters);
    // Halves the average letter width, rounding up: a width of 350 gives 350 / 26 = 13, then 14 /
    // 2 = 7.
    return {(extent.width / 26 + 1) / 2, extent.height};
}

PixelRect DialogUnitsToPixels(DialogBaseUnits units, PixelPoint origin, uint16_t x, uint16_t y, uint16_t cx,
                              uint16_t cy) {
    const uint32_t ux = uint32_t(units.x), uy = uint32_t(units.y);
    // Position and size are rounded down separately: with a horizontal unit of 7, x = 10 gives 70
    // / 4 = 17 pixels past the origin.
    return {origin.x + int(ux * x / 4), origin.y + int(uy * y / 8), int(ux * cx / 4), int(uy * cy / 8)};
}

ControlRequest ControlRequestOf(const DialogItem& item, DialogBaseUnits units, PixelPoint origin) {
    ControlRequest request;
    request.id = item.id;
    request.style = item.style | dlg::WS_CHILD;
    request.exStyle = item.exStyle;
    auto ordinal = item.ClassOrdinal();
    // An ordinal of 0 takes the text branch, like a class given by name.
    if (ordinal && *ordinal != 0) {
        request.className = ClassNameOfOrdinal(*ordinal);
        if (*ordinal == 0x81)
            request.exStyle |= dlg::WS_EX_CLIENTEDGE;
        if (*ordinal == 0x83) {
            request.exStyle |= dlg::WS_EX_CLIENTEDGE;
            // The flat border goes, so that only the sunken edge frames the control.
            request.style &= ~dlg::WS_BORDER;
        }
    } else {
        request.className = item.ClassText();
    }
    request.text = item.TitleText();
    request.rect = DialogUnitsToPixels(units, origin, item.x, item.y, item.cx, item.cy);
    return request;
}

std::vector<CreatedControl> CreateTemplateControls(const std::vector<DialogItem>& items, ControlFactory& factory,
                                                   DialogBaseUnits units, PixelPoint origin) {
    std::vector<CreatedControl> controls;
    controls.reserve(items.size());
    for (const DialogItem& item : items)
        controls.push_back({item.id, factory.CreateControl(ControlRequestOf(item, units, origin))});
    return controls;
}

} // namespace qor
