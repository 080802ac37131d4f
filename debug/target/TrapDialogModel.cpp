// The trap window's fields to and from the settings.
#include "debug/target/TrapDialogModel.h"

#include "common/Numbers.h"
#include "common/UnknownValue.h"

namespace qor {

// The rows' order is also the index into `fields`, in both the constructor and Save, so the two
// must stay in step. The I/O port row has 0 as range control and 0 ranges.
const std::array<TrapGroupLayout, 3>& TrapDialogModel::Groups() {
    static const std::array<TrapGroupLayout, 3> groups = {{
        {TrapSettings::IoPort, 1650, 1652, 2, 0, 0, 1656, 4, 1658, 4},
        {TrapSettings::Bus, 1660, 1662, 8, 1664, 9, 1666, 4, 1668, 4},
        {TrapSettings::Iram, 1670, 1672, 3, 1674, 7, 1676, 5, 1678, 5},
    }};
    return groups;
}

// A name's position is the trap kind stored in the settings: READ is 1, ANY is 3.
const std::array<const char*, 4>& TrapDialogModel::TypeNames() {
    static const std::array<const char*, 4> names = {"OFF", "READ", "WRITE", "ANY"};
    return names;
}

// The entry's index is the exponent, and that index is what the settings store. Seven ranges give
// "1" to "64", so choosing "8" stores 3; a group without ranges gives an empty list.
std::vector<std::string> TrapDialogModel::RangeTexts(const TrapGroupLayout& group) {
    std::vector<std::string> texts;
    for (int r = 0; r < group.ranges; ++r)
        texts.push_back(std::to_string(1u << r));
    return texts;
}

TrapDialogModel::TrapDialogModel(const TrapSettings& settings) {
    for (size_t g = 0; g < Groups().size(); ++g) {
        const TrapGroupLayout& layout = Groups()[g];
        const TrapEntry& entry = settings[layout.entry];
        TrapGroupFields& f = fields[g];
        // A kind or range the combo does not list shows as its first entry.
        f.type = entry.kind < TypeNames().size() ? static_cast<int>(entry.kind) : 0;
        // With 0 ranges the test never holds, so the I/O port group shows range 0 whatever its
        // entry says.
        f.range = entry.range < static_cast<uint32_t>(layout.ranges) ? static_cast<int>(entry.range) : 0;
        f.address = HexToStringWidth(entry.address, layout.addressDigits);
        f.mask = HexToStringWidth(entry.mask, layout.maskDigits);
        f.value = HexToStringWidth(entry.value, layout.valueDigits);
    }
}

// Works on a copy that replaces the caller's settings only after every group has parsed, so an
// error in the last group cannot leave the first ones half saved. badControl is set only on
// failure.
bool TrapDialogModel::Save(TrapSettings& settings, int& badControl) const {
    TrapSettings saved = settings;
    for (size_t g = 0; g < Groups().size(); ++g) {
        const TrapGroupLayout& layout = Groups()[g];
        const TrapGroupFields& f = fields[g];
        TrapEntry& entry = saved[layout.entry];
        // Holds references, so storing through `out` lands directly in the copied trap entry.
        struct Field {
            const std::string& text;
            int digits;
            int control;
            uint32_t& out;
        };
        // This order decides which control is reported when several are wrong: address, then mask,
        // then value, and earlier groups before later ones.
        const Field hexFields[] = {
            {f.address, layout.addressDigits, layout.addressControl, entry.address},
            {f.mask, layout.maskDigits, layout.maskControl, entry.mask},
            {f.value, layout.valueDigits, layout.valueControl, entry.value},
        };
        for (const Field& field : hexFields) {
            const uint32_t value = ParseHexDigits(field.text, field.digits);
            if (value == UnknownValue) {
                badControl = field.control;
                return false;
            }
            field.out = value;
        }
        entry.kind = static_cast<uint32_t>(f.type);
        // A group without a range combo stores range 0, replacing whatever range its entry held.
        entry.range = layout.rangeControl != 0 ? static_cast<uint32_t>(f.range) : 0;
    }
    settings = saved;
    return true;
}

} // namespace qor
