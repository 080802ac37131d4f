// From template records to controls: dialog units become pixels through the host font's base
// units, ordinal classes become class names (edits and list boxes get the sunken edge their
// ordinals always gave them), and each record becomes one control of the factory.
#pragma once
#include "platform/ControlFactory.h"
#include "platform/DialogTemplateReader.h"

#include <vector>

namespace qor {

struct DialogBaseUnits {
    int x = 0, y = 0;
    constexpr bool operator==(const DialogBaseUnits&) const = default;
};

// The letters whose extent in the host font gives the base units.
inline constexpr std::string_view BaseUnitLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Horizontal unit (width / 26 + 1) / 2, vertical unit the height.
DialogBaseUnits BaseUnitsOf(const DialogHostMetrics& metrics);

// x = origin + units.x * x / 4, y = origin + units.y * y / 8, sizes alike (unsigned 32-bit
// products, rounded down).
PixelRect DialogUnitsToPixels(DialogBaseUnits units, PixelPoint origin, uint16_t x, uint16_t y, uint16_t cx,
                              uint16_t cy);

// The control that `item` asks for, placed from `origin`.
ControlRequest ControlRequestOf(const DialogItem& item, DialogBaseUnits units, PixelPoint origin);

struct CreatedControl {
    uint32_t id = 0;
    ControlHandle control = nullptr; // null when the factory could not make it
};

// Makes one control per record, in template order; a control that cannot be made keeps its
// place with a null handle.
std::vector<CreatedControl> CreateTemplateControls(const std::vector<DialogItem>& items, ControlFactory& factory,
                                                   DialogBaseUnits units, PixelPoint origin);

} // namespace qor
