// What the "Kyv Trap configuration" window (dialog 251) shows of the trap settings and takes
// back from its fields: per trap group a type combo (OFF, READ, WRITE, ANY), an address field, a
// range combo (not for the I/O port trap) and data mask and value fields, all hex with a fixed
// number of digits. A field that does not parse is refused: the window names it and the
// settings keep their values, so the unknown-value marker never reaches a trap register.
#pragma once
#include "debug/target/TrapSettings.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct TrapGroupLayout {
    TrapSettings::Entry entry;
    int typeControl;
    int addressControl;
    int addressDigits;
    int rangeControl; // 0: the group has no range combo
    int ranges;       // entries of the range combo: "1", "2", "4", ...
    int maskControl;
    int maskDigits;
    int valueControl;
    int valueDigits;
};

struct TrapGroupFields {
    int type = 0;
    std::string address;
    int range = 0;
    std::string mask;
    std::string value;
};

class TrapDialogModel {
public:
    static constexpr int Dialog = 251;
    // The groups in the window's order: I/O port, bus address, IRAM address.
    static const std::array<TrapGroupLayout, 3>& Groups();
    static const std::array<const char*, 4>& TypeNames();
    // The range combo's entries of a group: "1", "2", "4", ... 2^(ranges - 1).
    static std::vector<std::string> RangeTexts(const TrapGroupLayout& group);

    // The fields as the window opens on the settings.
    explicit TrapDialogModel(const TrapSettings& settings);

    std::array<TrapGroupFields, 3> fields;

    // "OK": every field read back into the settings (true). A hex field that does not parse
    // leaves the settings unchanged and gives false with that field's control id.
    bool Save(TrapSettings& settings, int& badControl) const;
};

} // namespace qor
