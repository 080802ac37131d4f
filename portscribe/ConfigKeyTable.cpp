/*
 * Holds the configuration keys as rows of data, together with small accessor functions that reach
 * the value behind a row. A row pairs its key and control with a choice list or a limit and with a
 * pointer to an accessor; calling that with a record and an element yields a ConfigField with
 * either the number or the text set. Code that walks the table calls the accessor for an element
 * and builds the matching key with KeyName.
 */
#include "portscribe/ConfigKeyTable.h"

#include <array>
#include <cstdio>

namespace qor::portscribe {
namespace {

using Kind = ConfigKeyKind;

// The choice lists also serve as the allowed values: WithinLimits in the validation accepts a
// number only when an entry has it. A count of 18 is therefore out of range here, although it lies
// between 16 and 24.
constexpr KeyChoice HighSpeedChannels[] = {{"0", 0},   {"2", 2},   {"4", 4},   {"6", 6},   {"8", 8},
                                           {"10", 10}, {"12", 12}, {"14", 14}, {"16", 16}, {"24", 24}};
// Even these counts can exceed the frame limit: 4 in and 4 out at 48000 Hz and 24 bits come to 8 *
// 56 * 3 = 1344 bytes, so FullSpeedStatus still has to check the combination.
constexpr KeyChoice FullSpeedChannels[] = {{"0", 0}, {"2", 2}, {"4", 4}};
// FullSpeedBandwidth divides the value by 8 to get bytes, so an entry has to be a whole number of
// bytes: 24 gives 3.
constexpr KeyChoice SampleBits[] = {{"16", 16}, {"24", 24}};
// The highest count equals the 16 elements of MidiInName and MidiOutName; a larger entry would
// count ports that have no name in the record.
constexpr KeyChoice MidiPorts[] = {{"0", 0},   {"1", 1},   {"2", 2},   {"3", 3},   {"4", 4},   {"5", 5},
                                   {"6", 6},   {"7", 7},   {"8", 8},   {"9", 9},   {"10", 10}, {"11", 11},
                                   {"12", 12}, {"13", 13}, {"14", 14}, {"15", 15}, {"16", 16}};
// The values steer the validation: 1 makes ElementsUsed check the first DFU row alone, 2 as many
// rows as DfuAltCount says, and 0 none.
constexpr KeyChoice DfuTypes[] = {
    {"No DFU Descriptor", 0}, {"Add DFU Runtime Descriptor", 1}, {"Only DFU Mode Descriptor", 2}};
constexpr KeyChoice DfuAltCounts[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}};
// Zero-based, unlike the counts above: eight settings run from 0 to 7. The row using this list has
// neither key nor field, so IsStored is false and the range check passes over it.
constexpr KeyChoice DfuAltRows[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}};
constexpr KeyChoice BulkTypes[] = {{"No RPC Descriptor", 0},
                                   {"Add RPC Descriptor (use Bulk Endpoint)", 1},
                                   {"Add RPC Descriptor (use Vendor Requests)", 2}};
constexpr KeyChoice WillDetach[] = {{"bWillDetach", 1}};
constexpr KeyChoice InputMute[] = {{"Input-Mute", 1}};
constexpr KeyChoice OutputMute[] = {{"Output Mute", 1}};
constexpr KeyChoice OutputVolume[] = {{"Output Volume", 1}};
constexpr KeyChoice OutputTone[] = {{"Output Bass/Treble", 1}};
constexpr KeyChoice SerialNumber[] = {{"Have Serial Number String", 1}};
constexpr KeyChoice BusPowered[] = {{"Bus Powered:", 1}};
constexpr KeyChoice Legacy[] = {{"Legacy Win7", 1}};

// The member is a template argument rather than a captured value, so each instantiation is an
// ordinary function whose address fits the function pointer in ConfigKeyRow. The element is
// ignored because a single field has only one.
template <uint32_t ConfigRecord::*Member>
ConfigField Number(ConfigRecord& record, unsigned) {
    return {&(record.*Member), nullptr};
}

template <ConfigText ConfigRecord::*Member>
ConfigField Text(ConfigRecord& record, unsigned) {
    return {nullptr, &(record.*Member)};
}

// Declared with auto so that one template serves arrays of different lengths: MidiInName has 16
// elements, AudioHiInName 48.
template <auto Member>
ConfigField Name(ConfigRecord& record, unsigned element) {
    // The checked at() throws std::out_of_range for an element past the array. The audio rows use
    // 24 of the 48 elements, so the rest have no key.
    return {nullptr, &(record.*Member).at(element)};
}

// Size and name lie side by side in each DfuAlt element, where Name cannot reach them, so each has
// its own accessor. Element 2 gives DfuAlt[2].DfuTfrSize, the value of key DfuTfrSize02.
ConfigField TransferSize(ConfigRecord& record, unsigned element) {
    return {&record.DfuAlt.at(element).DfuTfrSize, nullptr};
}

ConfigField InterfaceName(ConfigRecord& record, unsigned element) {
    return {nullptr, &record.DfuAlt.at(element).DfuRtIfName};
}

// control, kind, elements, HS, choices, limit, count control, DFU row, key, default label, field
const std::array<ConfigKeyRow, 41> Rows = {{
    {2012, Kind::Choice, 0, false, ControllerChoices, 0, 0, false, "ChipID", nullptr, Number<&ConfigRecord::ChipID>},
    {3001, Kind::Choice, 0, true, HighSpeedChannels, 0, 0, false, "AudioHiIn", nullptr,
     Number<&ConfigRecord::AudioHiIn>},
    {3003, Kind::Choice, 0, true, HighSpeedChannels, 0, 0, false, "AudioHiOut", nullptr,
     Number<&ConfigRecord::AudioHiOut>},
    {3005, Kind::Choice, 0, true, SampleBits, 0, 0, false, "AudioHiBits", nullptr, Number<&ConfigRecord::AudioHiBits>},
    {3007, Kind::RateMask, 0, true, RateChoices, 0, 0, false, "AudioHiRate", nullptr,
     Number<&ConfigRecord::AudioHiRate>},
    {4002, Kind::Choice, 0, false, FullSpeedChannels, 0, 0, false, "AudioLoIn", nullptr,
     Number<&ConfigRecord::AudioLoIn>},
    {4004, Kind::Choice, 0, false, FullSpeedChannels, 0, 0, false, "AudioLoOut", nullptr,
     Number<&ConfigRecord::AudioLoOut>},
    {4006, Kind::Choice, 0, false, SampleBits, 0, 0, false, "AudioLoBits", nullptr, Number<&ConfigRecord::AudioLoBits>},
    {4008, Kind::RateMask, 0, false, std::span(RateChoices).first(3), 0, 0, false, "AudioLoRate", nullptr,
     Number<&ConfigRecord::AudioLoRate>},
    {5002, Kind::Choice, 0, false, MidiPorts, 0, 0, false, "MidiInChn", nullptr, Number<&ConfigRecord::MidiInChn>},
    {5004, Kind::Choice, 0, false, MidiPorts, 0, 0, false, "MidiOutChn", nullptr, Number<&ConfigRecord::MidiOutChn>},
    {1086,
     Kind::NameListIn,
     16,
     false,
     {},
     MaxConfigTextLength,
     5002,
     false,
     "MidiInName%02u",
     "IN %u",
     Name<&ConfigRecord::MidiInName>},
    {1086,
     Kind::NameListOut,
     16,
     false,
     {},
     MaxConfigTextLength,
     5004,
     false,
     "MidiOutName%02u",
     "OUT %u",
     Name<&ConfigRecord::MidiOutName>},
    {1088,
     Kind::NameListIn,
     24,
     true,
     {},
     MaxConfigTextLength,
     3001,
     false,
     "AudioHiInName%02u",
     "IN %u",
     Name<&ConfigRecord::AudioHiInName>},
    {1088,
     Kind::NameListOut,
     24,
     true,
     {},
     MaxConfigTextLength,
     3003,
     false,
     "AudioHiOutName%02u",
     "OUT %u",
     Name<&ConfigRecord::AudioHiOutName>},
    {6001, Kind::Radio, 0, false, DfuTypes, 0, 0, false, "DfuType", nullptr, Number<&ConfigRecord::DfuType>},
    {6011, Kind::Hex, 0, false, {}, 4, 0, false, "DfuProductID", nullptr, Number<&ConfigRecord::DfuProductID>},
    {6012, Kind::Hex, 0, true, {}, 4, 0, false, "DfuHsProductID", nullptr, Number<&ConfigRecord::DfuHsProductID>},
    {6004, Kind::Choice, 0, false, DfuAltCounts, 0, 0, false, "DfuAltCount", nullptr,
     Number<&ConfigRecord::DfuAltCount>},
    {6005, Kind::Choice, 0, false, DfuAltRows, 0, 0, false, nullptr, nullptr, nullptr},
    {1080, Kind::Check, 0, false, WillDetach, 0, 0, false, "DfuWillDetach", nullptr,
     Number<&ConfigRecord::DfuWillDetach>},
    {6007, Kind::Decimal, 8, false, {}, 5, 0, true, "DfuTfrSize%02u", nullptr, TransferSize},
    {6009, Kind::Text, 8, false, {}, MaxConfigTextLength, 0, true, "DfuRtIfName%02u", nullptr, InterfaceName},
    {6501, Kind::Radio, 0, false, BulkTypes, 0, 0, false, "BulkType", nullptr, Number<&ConfigRecord::BulkType>},
    {1051, Kind::Check, 0, false, InputMute, 0, 0, false, "FeatInMute", nullptr, Number<&ConfigRecord::FeatInMute>},
    {1053, Kind::Check, 0, false, OutputMute, 0, 0, false, "FeatOutMute", nullptr, Number<&ConfigRecord::FeatOutMute>},
    {1052, Kind::Check, 0, false, OutputVolume, 0, 0, false, "FeatOutVolume", nullptr,
     Number<&ConfigRecord::FeatOutVolume>},
    {1054, Kind::Check, 0, false, OutputTone, 0, 0, false, "FeatOutTone", nullptr, Number<&ConfigRecord::FeatOutTone>},
    {2002,
     Kind::Text,
     0,
     false,
     {},
     MaxConfigTextLength,
     0,
     false,
     "VendorString",
     nullptr,
     Text<&ConfigRecord::VendorString>},
    {2006,
     Kind::Text,
     0,
     false,
     {},
     MaxConfigTextLength,
     0,
     false,
     "ProductString",
     nullptr,
     Text<&ConfigRecord::ProductString>},
    {2004, Kind::Hex, 0, false, {}, 4, 0, false, "VendorID", nullptr, Number<&ConfigRecord::VendorID>},
    {2008, Kind::Hex, 0, false, {}, 4, 0, false, "ProductID", nullptr, Number<&ConfigRecord::ProductID>},
    {2017, Kind::Hex, 0, true, {}, 4, 0, false, "HsProductID", nullptr, Number<&ConfigRecord::HsProductID>},
    {2015, Kind::Hex, 0, false, {}, 4, 0, false, "VersionNo", nullptr, Number<&ConfigRecord::VersionNo>},
    // No page shows the block device; the flag is kept in the file all the same.
    {2013,
     Kind::Check,
     0,
     false,
     {},
     0,
     0,
     false,
     "EnableBlockDevice",
     nullptr,
     Number<&ConfigRecord::EnableBlockDevice>},
    {2014, Kind::Check, 0, false, SerialNumber, 0, 0, false, "EnableHidDevice", nullptr,
     Number<&ConfigRecord::EnableHidDevice>},
    {2014, Kind::Check, 0, false, SerialNumber, 0, 0, false, "EnableSerno", nullptr,
     Number<&ConfigRecord::EnableSerno>},
    {2020, Kind::Check, 0, false, BusPowered, 0, 0, false, "IsBusPowered", nullptr,
     Number<&ConfigRecord::IsBusPowered>},
    {2009, Kind::Decimal, 0, false, {}, 3, 0, false, "BusPower", nullptr, Number<&ConfigRecord::BusPower>},
    {5015, Kind::Check, 0, false, Legacy, 0, 0, false, "LegacyWin7", nullptr, Number<&ConfigRecord::LegacyWin7>},
    {1082,
     Kind::Text,
     0,
     false,
     {},
     MaxConfigTextLength,
     0,
     false,
     "SymbolName",
     nullptr,
     Text<&ConfigRecord::SymbolName>},
}};

} // namespace

// The span refers to the static array, so it and pointers to its rows stay valid after the call.
std::span<const ConfigKeyRow> ConfigKeyTable() {
    return Rows;
}

std::string KeyName(const ConfigKeyRow& row, unsigned element) {
    // A row without a key must not come here, since building a string from null is undefined;
    // CheckValueLimits tests IsStored first.
    if (row.elements == 0)
        return row.key;
    char name[64];
    // The key itself is the format string, so an indexed key must hold exactly one conversion for
    // an unsigned number: "AudioHiInName%02u" with element 7 becomes "AudioHiInName07". A result
    // longer than 63 characters would be cut.
    std::snprintf(name, sizeof name, row.key, element);
    return name;
}

} // namespace qor::portscribe
