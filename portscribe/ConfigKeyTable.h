// The one table that ties a configuration record to its file keys and to the controls of the
// main window: for every field its key in the .ucf file, the kind of value, the control that
// shows it and its choices or length limit. The file writer and reader and the page binding
// all walk it; nothing else knows the key names.
#pragma once
#include "portscribe/ConfigRecord.h"

#include <cstdint>
#include <span>
#include <string>

namespace qor::portscribe {

enum class ConfigKeyKind { Choice, RateMask, Text, Check, Hex, Decimal, Radio, NameListIn, NameListOut };

// Where a row's value lives in a record: a number or a text (neither for the row without a
// field).
struct ConfigField {
    uint32_t* number = nullptr;
    ConfigText* text = nullptr;
};

struct ConfigKeyRow {
    uint16_t control; // the first button of a radio group
    ConfigKeyKind kind;
    uint8_t elements; // 0 for a single field, else the number of indexed keys
    bool highSpeedOnly;
    std::span<const KeyChoice> choices;                           // a check box's label is its one choice
    uint16_t limit;                                               // text length or digits; 0 where the choices limit
    uint16_t countControl;                                        // name lists: the drop-down that counts the names
    bool rowOfSelectedDfuAlt;                                     // the element shown is the record's DfuAltSelect
    const char* key;                                              // null: no key; indexed keys hold "%02u"
    const char* defaultLabel;                                     // name lists: "IN %u" or "OUT %u"
    ConfigField (*field)(ConfigRecord& record, unsigned element); // null: no field

    bool IsStored() const { return key != nullptr && field != nullptr; }
    bool IsText() const {
        return kind == ConfigKeyKind::Text || kind == ConfigKeyKind::NameListIn || kind == ConfigKeyKind::NameListOut;
    }
    // 1 for a single field.
    unsigned KeyCount() const { return elements == 0 ? 1 : elements; }
};

// The 41 rows, in the order the file is written.
std::span<const ConfigKeyRow> ConfigKeyTable();

// The key of one element ("MidiInName03"); the plain key for a single field.
std::string KeyName(const ConfigKeyRow& row, unsigned element);

} // namespace qor::portscribe
