// Everything the user sets up for one USB device: its identity, the controller it is built on,
// its audio, MIDI, DFU and vendor-RPC interfaces, and the symbol of the export. Plain data:
// copied, compared and cleared as a whole.
#pragma once
#include "portscribe/ChipDescription.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::portscribe {

// A name as the device reports it: UTF-16, at most MaxConfigTextLength units.
using ConfigText = std::u16string;
inline constexpr size_t MaxConfigTextLength = 62;

struct DfuAltRow {
    uint32_t DfuTfrSize = 0; // wTransferSize in bytes
    ConfigText DfuRtIfName;
    bool operator==(const DfuAltRow&) const = default;
};

struct ConfigRecord {
    uint32_t VendorID = 0;
    uint32_t ProductID = 0;
    uint32_t HsProductID = 0;
    uint32_t VersionNo = 0;
    ConfigText VendorString;
    ConfigText ProductString;
    uint32_t ChipID = 0;
    uint32_t EnableBlockDevice = 0;
    uint32_t EnableHidDevice = 0;
    uint32_t EnableSerno = 0;
    uint32_t FeatOutVolume = 0;
    uint32_t FeatOutMute = 0;
    uint32_t FeatOutTone = 0;
    uint32_t FeatInMute = 0;
    uint32_t IsBusPowered = 0;
    uint32_t BusPower = 0; // mA
    uint32_t MidiInChn = 0;
    uint32_t MidiOutChn = 0;
    uint32_t LegacyWin7 = 0;
    std::array<ConfigText, 16> MidiInName;
    std::array<ConfigText, 16> MidiOutName;
    uint32_t AudioHiIn = 0;
    uint32_t AudioHiOut = 0;
    uint32_t AudioHiBits = 0;
    uint32_t AudioHiRate = 0; // rate mask
    std::array<ConfigText, 48> AudioHiInName;
    std::array<ConfigText, 48> AudioHiOutName;
    uint32_t AudioLoIn = 0;
    uint32_t AudioLoOut = 0;
    uint32_t AudioLoBits = 0;
    uint32_t AudioLoRate = 0; // rate mask
    std::array<ConfigText, 48> AudioLoInName;
    std::array<ConfigText, 48> AudioLoOutName;
    uint32_t DfuWillDetach = 0;
    uint32_t DfuType = 0;
    uint32_t DfuAltCount = 0;
    uint32_t DfuAltSelect = 0; // the row the DFU page shows; never saved
    uint32_t DfuProductID = 0;
    uint32_t DfuHsProductID = 0;
    uint32_t BulkType = 0;
    ConfigText SymbolName;
    std::array<DfuAltRow, 8> DfuAlt;

    bool operator==(const ConfigRecord&) const = default;
};

// The configuration being edited; its path (empty for a new one) is also its name.
struct EditedConfig {
    std::string path;
    ConfigRecord record;
};

// The controller row of the record's ChipID, or null.
inline const ChipDescription* ChipRow(const ConfigRecord& record) {
    return FindChipRow(record.ChipID);
}

// A choice a control offers: its display text and the value it stands for.
struct KeyChoice {
    const char* text;
    uint32_t value;
};

// The six controller values of ChipID.
inline constexpr KeyChoice ControllerChoices[] = {
    {"Kelvo QORCxxx FS Explicit FB", 0xCA00}, {"Kelvo QORCxxx HS Explicit FB", 0xCA01},
    {"Kelvo QORCxxx FS Synchronous", 0xCA02}, {"Kelvo QORCxxx HS Synchronous", 0xCA03},
    {"Kelvo QORCxxx FS Implicit FB", 0xCA04}, {"Kelvo QORCxxx HS Implicit FB", 0xCA05},
};

// The seven rates of a rate mask in ascending order, each with its bit; the full-speed page
// offers the first three.
inline constexpr KeyChoice RateChoices[] = {{"32000", 0x001}, {"44100", 0x002},  {"48000", 0x004}, {"88200", 0x010},
                                            {"96000", 0x020}, {"176400", 0x080}, {"192000", 0x100}};

// The display text of one of the six controller values, or null.
const char* ChipDisplayName(uint32_t value);

// A rate mask's rates in Hz, ascending; highRates tells whether one of them is 88200 Hz or more.
struct SelectedRates {
    std::vector<uint32_t> rates;
    bool highRates = false;
};
SelectedRates RatesFromMask(uint32_t mask);

} // namespace qor::portscribe
