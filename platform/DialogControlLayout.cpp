#include "platform/DialogControlLayout.h"

#include "platform/ControlClasses.h"
#include "platform/DialogStyles.h"

namespace qor {

DialogBaseUnits BaseUnitsOf(const DialogHostMetrics& metrics) {
    PixelSize extent = metrics.TextExtent(BaseUnitLetters);
    return {(extent.width / 26 + 1) / 2, extent.height};
}

PixelRect DialogUnitsToPixels(DialogBaseUnits units, PixelPoint origin, uint16_t x, uint16_t y, uint16_t cx,
                              uint16_t cy) {
    const uint32_t ux = uint32_t(units.x), uy = uint32_t(units.y);
    return {origin.x + int(ux * x / 4), origin.y + int(uy * y / 8), int(ux * cx / 4), int(uy * cy / 8)};
}

ControlSpec ControlSpecOf(const DialogItem& item, DialogBaseUnits units, PixelPoint origin) {
    ControlSpec spec;
    spec.id = item.id;
    spec.style = item.style | dlg::WS_CHILD;
    spec.exStyle = item.exStyle;
    auto ordinal = item.ClassOrdinal();
    if (ordinal && *ordinal != 0) {
        spec.className = ClassNameOfOrdinal(*ordinal);
        if (*ordinal == 0x81)
            spec.exStyle |= dlg::WS_EX_CLIENTEDGE;
        if (*ordinal == 0x83) {
            spec.exStyle |= dlg::WS_EX_CLIENTEDGE;
            spec.style &= ~dlg::WS_BORDER;
        }
    } else {
        spec.className = item.ClassText();
    }
    spec.text = item.TitleText();
    spec.rect = DialogUnitsToPixels(units, origin, item.x, item.y, item.cx, item.cy);
    return spec;
}

std::vector<CreatedControl> CreateTemplateControls(const std::vector<DialogItem>& items, ControlFactory& factory,
                                                   DialogBaseUnits units, PixelPoint origin) {
    std::vector<CreatedControl> controls;
    controls.reserve(items.size());
    for (const DialogItem& item : items)
        controls.push_back({item.id, factory.CreateControl(ControlSpecOf(item, units, origin))});
    return controls;
}

} // namespace qor
