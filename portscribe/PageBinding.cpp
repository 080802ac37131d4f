/*
 * Moves values between the configuration record and the window's controls, driven by the rows of
 * ConfigKeyTable. PreparePages fills lists and sets limits and must run before FillPages, which
 * selects among those list entries; ReadPages then carries edits back. For DFU rows both
 * directions pick the array element through record.DfuAltSelect, so edits must be read back before
 * that number changes, and the pages filled again after it. Name lists are not handled here.
 */
#include "portscribe/PageBinding.h"

#include "portscribe/ConfigTextUtf8.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qor::portscribe {
namespace {

constexpr size_t NumberTextLimit = 98;

bool IsNameList(const ConfigKeyRow& row) {
    return row.kind == ConfigKeyKind::NameListIn || row.kind == ConfigKeyKind::NameListOut;
}

// Any value other than All limits the work to the rows of the selected DFU alternate setting, as
// needed when only that selection changes.
bool Passes(const ConfigKeyRow& row, PageRows rows) {
    return rows == PageRows::All || row.rowOfSelectedDfuAlt;
}

unsigned ElementOf(const ConfigKeyRow& row, const ConfigRecord& record) {
    if (!row.rowOfSelectedDfuAlt)
        return 0;
    // A selection past the end uses the last element: 9 with a key count of 8 gives 7. The count
    // must be at least 1, or the subtraction would wrap.
    return std::min<unsigned>(record.DfuAltSelect, row.KeyCount() - 1);
}

int ChoiceIndex(const ConfigKeyRow& row, uint32_t value) {
    for (size_t i = 0; i < row.choices.size(); ++i) {
        if (row.choices[i].value == value)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> ChoiceTexts(const ConfigKeyRow& row) {
    std::vector<std::string> texts;
    for (const KeyChoice& choice : row.choices)
        texts.emplace_back(choice.text);
    return texts;
}

} // namespace

// Parses leniently and never fails: leading white space and a sign are skipped, and reading stops
// at the first character that is no digit of the base. "12ab" in base 10 gives 12, "0x1F" in base
// 16 gives 31, and an empty text gives 0.
uint32_t ReadUnsigned(std::string_view text, unsigned base) {
    text = text.substr(0, NumberTextLimit);
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // Only base 16 takes the prefix; in base 10, "0x10" stops at the x and gives 0.
    if (base == 16 && (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X"))
        at += 2;
    uint32_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        // Starts as an invalid digit, so a character that matches none of the ranges ends the
        // loop, as does a letter in base 10.
        unsigned digit = base;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            break;
        // Unsigned arithmetic wraps at 32 bits, so "4294967296" gives 0 and "-1" gives 4294967295.
        value = value * base + digit;
    }
    return negative ? 0u - value : value;
}

// Gives the controls their list entries, text limits and neutral starting values, without reading
// a record.
void PageBinding::PreparePages() {
    for (const ConfigKeyRow& row : ConfigKeyTable()) {
        switch (row.kind) {
        case ConfigKeyKind::Choice:
            surface_.SetItems(row.control, ChoiceTexts(row));
            surface_.SelectItem(row.control, 0);
            break;
        case ConfigKeyKind::RateMask:
            surface_.SetItems(row.control, ChoiceTexts(row));
            for (size_t i = 0; i < row.choices.size(); ++i)
                surface_.SetItemSelected(row.control, static_cast<int>(i), false);
            break;
        case ConfigKeyKind::Text:
            surface_.SetTextLimit(row.control, row.limit);
            break;
        case ConfigKeyKind::Hex:
        case ConfigKeyKind::Decimal:
            surface_.SetTextLimit(row.control, row.limit);
            surface_.SetText(row.control, "0");
            break;
        case ConfigKeyKind::Radio:
            // The buttons of a radio group must have consecutive control ids in the order of the
            // choices; FillRow and ReadRow count on this too.
            for (size_t i = 0; i < row.choices.size(); ++i)
                surface_.SetChecked(row.control + static_cast<uint32_t>(i), i == 0);
            break;
        case ConfigKeyKind::Check:
        case ConfigKeyKind::NameListIn:
        case ConfigKeyKind::NameListOut:
            break;
        }
    }
}

void PageBinding::FillRow(const ConfigKeyRow& row, ConfigRecord& record) {
    const ConfigField field = row.field(record, ElementOf(row, record));
    // Text rows have no number; the 0 is a placeholder their case does not use.
    const uint32_t value = field.number != nullptr ? *field.number : 0;
    char digits[16];
    switch (row.kind) {
    case ConfigKeyKind::Choice:
        // A stored value that is not among the choices shows the first entry, and reading the page
        // back then stores that entry's value.
        surface_.SelectItem(row.control, std::max(ChoiceIndex(row, value), 0));
        break;
    case ConfigKeyKind::RateMask:
        // The value is a set of bits, one or more per choice. A multiple-selection list shows each
        // match; a single-selection list can show only the first, or entry 0 when nothing matches.
        if (surface_.IsMultipleSelection(row.control)) {
            for (size_t i = 0; i < row.choices.size(); ++i)
                surface_.SetItemSelected(row.control, static_cast<int>(i), (row.choices[i].value & value) != 0);
        } else {
            int first = 0;
            for (size_t i = 0; i < row.choices.size(); ++i) {
                if ((row.choices[i].value & value) != 0) {
                    first = static_cast<int>(i);
                    break;
                }
            }
            surface_.SelectItem(row.control, first);
        }
        break;
    case ConfigKeyKind::Text:
        surface_.SetText(row.control, ConfigTextToUtf8(*field.text));
        break;
    case ConfigKeyKind::Check:
        surface_.SetChecked(row.control, value != 0);
        break;
    case ConfigKeyKind::Hex:
        // Pads to four digits but does not cut longer values: 0x1f shows as 001f. Eight hex or ten
        // decimal digits with the final null fit the buffer.
        std::snprintf(digits, sizeof digits, "%04x", value);
        surface_.SetText(row.control, digits);
        break;
    case ConfigKeyKind::Decimal:
        std::snprintf(digits, sizeof digits, "%u", value);
        surface_.SetText(row.control, digits);
        break;
    case ConfigKeyKind::Radio:
        // The stored number is the button's position, not the choice's value. A number past the
        // last button leaves the group unchecked, which ReadRow turns into 0.
        for (size_t i = 0; i < row.choices.size(); ++i)
            surface_.SetChecked(row.control + static_cast<uint32_t>(i), i == value);
        break;
    case ConfigKeyKind::NameListIn:
    case ConfigKeyKind::NameListOut:
        break;
    }
}

void PageBinding::ReadRow(const ConfigKeyRow& row, ConfigRecord& record) {
    const ConfigField field = row.field(record, ElementOf(row, record));
    // Text rows are finished here because the reference below needs a number field.
    if (row.kind == ConfigKeyKind::Text) {
        *field.text = ConfigTextFromUtf8(surface_.Text(row.control));
        return;
    }
    uint32_t& value = *field.number;
    switch (row.kind) {
    case ConfigKeyKind::Choice: {
        const int selected = surface_.SelectedItem(row.control);
        // No selection, or an index beyond the choices, stores 0.
        value = selected >= 0 && static_cast<size_t>(selected) < row.choices.size() ? row.choices[selected].value : 0;
        break;
    }
    case ConfigKeyKind::RateMask: {
        const bool multiple = surface_.IsMultipleSelection(row.control);
        const int single = multiple ? -1 : surface_.SelectedItem(row.control);
        // The mask is rebuilt from nothing, so bits that belong to no choice are lost.
        value = 0;
        for (size_t i = 0; i < row.choices.size(); ++i) {
            const int index = static_cast<int>(i);
            if (multiple ? surface_.IsItemSelected(row.control, index) : index == single)
                value |= row.choices[i].value;
        }
        break;
    }
    case ConfigKeyKind::Check:
        // Any nonzero flag from a file becomes exactly 1 after a read.
        value = surface_.IsChecked(row.control) ? 1 : 0;
        break;
    case ConfigKeyKind::Hex:
    case ConfigKeyKind::Decimal:
        value = ReadUnsigned(surface_.Text(row.control), row.kind == ConfigKeyKind::Hex ? 16 : 10);
        break;
    case ConfigKeyKind::Radio:
        value = 0;
        for (size_t i = 0; i < row.choices.size(); ++i) {
            if (surface_.IsChecked(row.control + static_cast<uint32_t>(i))) {
                value = static_cast<uint32_t>(i);
                break;
            }
        }
        break;
    case ConfigKeyKind::Text:
    case ConfigKeyKind::NameListIn:
    case ConfigKeyKind::NameListOut:
        break;
    }
}

void PageBinding::FillPages(ConfigRecord& record, PageRows rows) {
    // Table order matters: where rows share a control, the last one filled decides what it shows.
    for (const ConfigKeyRow& row : ConfigKeyTable()) {
        if (row.field != nullptr && !IsNameList(row) && Passes(row, rows))
            FillRow(row, record);
    }
    // "Alt. #" has no stored field: it shows which alternate setting the DFU rows hold.
    if (rows == PageRows::All)
        surface_.SelectItem(DfuAltSelectControl, static_cast<int>(std::min<uint32_t>(record.DfuAltSelect, 7)));
    // An unknown chip has no description and counts as one without high speed.
    const ChipDescription* chip = ChipRow(record);
    EnableHsControls(chip != nullptr && chip->highSpeed);
}

namespace {

// True when a later row shows its value in the same control: the control holds that row's value
// after FillPages, not this one's.
bool ShownByLaterRow(std::span<const ConfigKeyRow> table, size_t index) {
    // If rows 3 and 7 share a control, row 3 is reported as hidden and only row 7 is read back
    // from it. Rows without a field are never shown and do not count.
    for (size_t later = index + 1; later < table.size(); ++later) {
        if (table[later].control == table[index].control && table[later].field != nullptr)
            return true;
    }
    return false;
}

} // namespace

// Copies the controls' values into the record, leaving skipped rows as they were. Disabled
// controls are read like enabled ones, so high-speed settings survive a change to another chip.
void PageBinding::ReadPages(ConfigRecord& record, PageRows rows) {
    const auto table = ConfigKeyTable();
    for (size_t index = 0; index < table.size(); ++index) {
        const ConfigKeyRow& row = table[index];
        if (row.field == nullptr || IsNameList(row) || !Passes(row, rows))
            continue;
        // A row that no control shows of its own (the block-device flag, the HID flag under the
        // serial-number box) keeps what the file said, so that loading alone changes nothing.
        if (!surface_.HasControl(row.control) || ShownByLaterRow(table, index))
            continue;
        ReadRow(row, record);
    }
}

// Touches only the rows marked as high-speed; the stored values stay as they are.
void PageBinding::EnableHsControls(bool enable) {
    for (const ConfigKeyRow& row : ConfigKeyTable()) {
        if (row.highSpeedOnly)
            surface_.Enable(row.control, enable);
    }
}

} // namespace qor::portscribe
