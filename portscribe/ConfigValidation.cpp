/*
 * Checks a configuration record and reports problems as messages tied to the controls concerned.
 * The bandwidth functions turn channel counts, rates and sample size into status flags, which the
 * caller passes to ValidateConfig, as it does not work them out itself. ValidateConfig clears the
 * list, adds the specific messages and runs CheckValueLimits last, since that step leaves alone a
 * control which already has a message. The range check walks the key table, and ElementsUsed
 * leaves out values that the chosen controller and settings do not use.
 */
#include "portscribe/ConfigValidation.h"

#include "portscribe/ConfigKeyTable.h"

#include <algorithm>
#include <span>

namespace qor::portscribe {
namespace {

// Larger than FullSpeedFrameLimit, so channels without a rate set FullSpeedBandwidthExceeded as
// well as FullSpeedWithoutRate.
constexpr uint32_t NoRateBandwidth = 99999;
constexpr uint32_t FullSpeedFrameLimit = 1024;
constexpr uint32_t MaxBusCurrent = 500;
// Every number the pages edit ends up in a 16-bit descriptor field.
constexpr uint32_t DescriptorFieldLimit = 0xFFFF;

// RatesFromMask lists the rates in ascending order, so the last is the highest; 0 stands for a
// mask without a known rate.
uint32_t HighestRate(uint32_t mask) {
    const SelectedRates rates = RatesFromMask(mask);
    return rates.rates.empty() ? 0 : rates.rates.back();
}

bool AnyEmpty(std::span<const ConfigText> names, uint32_t count) {
    // The count comes from the record and may exceed the array, so it is capped: 100 against 48
    // names checks 48.
    const size_t used = std::min<size_t>(count, names.size());
    return std::any_of(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(used),
                       [](const ConfigText& name) { return name.empty(); });
}

// The export uses the name unchanged as assembler label, C name and object symbol.
bool IsIdentifier(const ConfigText& name) {
    const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    // Digits are allowed only after the first character: "dev_1" passes and "1dev" does not.
    if (name.empty() || !letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char16_t c) { return letter(c) || (c >= u'0' && c <= u'9'); });
}

uint32_t LargestValue(const ConfigKeyRow& row) {
    uint32_t largest = 0;
    // Builds the largest number of that many digits: 3 decimal digits give 999, 4 hex digits
    // 0xFFFF, and 5 decimal digits 99999, which is then cut to 65535. Stopping at the limit keeps
    // a long digit count from overflowing.
    for (unsigned digit = 0; digit < row.limit && largest < DescriptorFieldLimit; ++digit)
        largest = row.kind == ConfigKeyKind::Hex ? largest * 16 + 15 : largest * 10 + 9;
    return std::min(largest, DescriptorFieldLimit);
}

bool HasAudio(uint32_t rateMask, uint32_t in, uint32_t out) {
    return HighestRate(rateMask) != 0 && (in != 0 || out != 0);
}

// How many elements of a row the build reads: the high-speed rows only on a high-speed
// controller, a sample size only for audio that is built, the DFU rows of the alternate settings
// made, the current only when the device takes it from the bus. The others are never used, and
// their controls may be disabled.
unsigned ElementsUsed(const ConfigKeyRow& row, ConfigRecord& record, const ChipDescription* chip) {
    if (row.highSpeedOnly && (chip == nullptr || !chip->highSpeed))
        return 0;
    if (row.rowOfSelectedDfuAlt) {
        if (record.DfuType == 1)
            return 1;
        // A count of 0 or 1 yields one row and 20 yields 8, so the caller does not ask the
        // accessor for an element past DfuAlt.
        return record.DfuType == 2 ? std::clamp<unsigned>(record.DfuAltCount, 1, row.KeyCount()) : 0;
    }
    // The accessor returns an address inside the record passed in, so comparing it with that
    // record's members identifies the row. A row without an accessor must be filtered out before,
    // as CheckValueLimits does.
    const uint32_t* field = row.field(record, 0).number;
    bool used = true;
    if (field == &record.BusPower)
        used = record.IsBusPowered != 0;
    else if (field == &record.AudioHiBits)
        used = HasAudio(record.AudioHiRate, record.AudioHiIn, record.AudioHiOut);
    else if (field == &record.AudioLoBits)
        used = HasAudio(record.AudioLoRate, record.AudioLoIn, record.AudioLoOut);
    else if (field == &record.DfuAltCount)
        used = record.DfuType == 2;
    return used ? row.KeyCount() : 0;
}

bool WithinLimits(const ConfigKeyRow& row, uint32_t value) {
    if (row.kind == ConfigKeyKind::Hex || row.kind == ConfigKeyKind::Decimal)
        return value <= LargestValue(row);
    // Only offered values count, not the range they span: AudioLoIn may be 0, 2 or 4, but not 3.
    return std::any_of(row.choices.begin(), row.choices.end(),
                       [&](const KeyChoice& choice) { return choice.value == value; });
}

// Values a hand-edited file may hold beyond what their controls offer: numbers would reach the
// descriptors cut to 16 bits, and the window would read a choice back as its first one, so a
// build without the window would differ from one with it. A control that already has a message
// keeps that one.
void CheckValueLimits(const ConfigRecord& record, const ChipDescription* chip, MessageList& messages) {
    // The accessors take a record they could change, so the constant one is copied; the copy is
    // only read.
    ConfigRecord copy = record;
    for (const ConfigKeyRow& row : ConfigKeyTable()) {
        const bool limited = row.kind == ConfigKeyKind::Hex || row.kind == ConfigKeyKind::Decimal ||
                             row.kind == ConfigKeyKind::Choice || row.kind == ConfigKeyKind::Radio;
        if (!limited || !row.IsStored())
            continue;
        const unsigned elements = ElementsUsed(row, copy, chip);
        for (unsigned element = 0; element < elements; ++element) {
            // The elements of the DfuTfrSize row share control 6007, so only the first one out of
            // range is reported.
            if (!WithinLimits(row, *row.field(copy, element).number) && messages.Find(row.control) == nullptr)
                messages.Add(row.control, "Value of " + KeyName(row, element) + " out of range");
        }
    }
}

} // namespace

uint32_t FullSpeedBandwidth(const ConfigRecord& record) {
    const uint64_t channels = uint64_t{record.AudioLoIn} + record.AudioLoOut;
    const uint32_t highest = HighestRate(record.AudioLoRate);
    if (highest == 0)
        return channels > 0 ? NoRateBandwidth : 0;
    // The rate is rounded up to whole samples per millisecond and 8 are added: 44100 Hz gives 45 +
    // 8 = 53. With 2 channels in, 2 out and 24 bits that makes 4 * 53 * 3 = 636 bytes.
    const uint64_t bytes = channels * ((highest + 999) / 1000 + 8) * (record.AudioLoBits / 8);
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

uint32_t FullSpeedStatus(const ConfigRecord& record) {
    uint32_t status = 0;
    // In 32 bits two counts of 0x80000000 would add up to 0 and hide the missing rate, hence the
    // 64-bit sum.
    if (HighestRate(record.AudioLoRate) == 0 && uint64_t{record.AudioLoIn} + record.AudioLoOut > 0)
        status |= FullSpeedWithoutRate;
    if (FullSpeedBandwidth(record) >= FullSpeedFrameLimit)
        status |= FullSpeedBandwidthExceeded;
    return status;
}

uint32_t HighSpeedStatus(const ConfigRecord& record) {
    const uint32_t highest = HighestRate(record.AudioHiRate);
    // The limits hold for each direction by itself, so the larger count decides; full speed adds
    // both.
    const uint32_t channels = std::max(record.AudioHiIn, record.AudioHiOut);
    if (highest == 0)
        return channels > 0 ? uint32_t{HighSpeedWithoutRate} : 0;
    // At 96000 Hz 16 channels pass and 24 do not; at 192000 Hz 8 pass and 10 do not.
    const bool exceeded = (highest > 48000 && channels > 16) || (highest > 96000 && channels > 8);
    return exceeded ? uint32_t{HighSpeedLimitsExceeded} : 0;
}

bool ValidateConfig(const ConfigRecord& record, uint32_t bandwidthStatus, MessageList& messages) {
    messages.Clear();
    const ChipDescription* chip = ChipRow(record);
    // Without a controller row this is false, so the high-speed checks below are skipped.
    const bool highSpeed = chip != nullptr && chip->highSpeed;
    if (chip == nullptr)
        messages.Add(2012, "Unknown USB-Controller");
    if (AnyEmpty(record.MidiInName, record.MidiInChn) || AnyEmpty(record.MidiOutName, record.MidiOutChn))
        messages.Add(5006, "Some MIDI Ports not named");
    if (chip != nullptr && chip->implicitFeedback &&
        ((record.AudioHiIn == 0 && record.AudioHiOut != 0) || (record.AudioLoIn == 0 && record.AudioLoOut != 0)))
        messages.Add(2011, "Implicit Feedback not possible without Audio IN");
    if (highSpeed &&
        (AnyEmpty(record.AudioHiInName, record.AudioHiIn) || AnyEmpty(record.AudioHiOutName, record.AudioHiOut)))
        messages.Add(1087, "Some Audio Ports (HS) not named");

    // At most one message of this chain is added. The missing rate is tested first because its
    // substitute bandwidth sets the exceeded flag too.
    if ((bandwidthStatus & FullSpeedWithoutRate) != 0)
        messages.Add(4008, "No FullSpeed Samplingrate specified");
    else if ((bandwidthStatus & FullSpeedBandwidthExceeded) != 0)
        messages.Add(4008, "FullSpeed Bus Bandwidth exceeded");
    else if ((bandwidthStatus & HighSpeedLimitsExceeded) != 0)
        messages.Add(3010, "HighSpeed Channel Limits exceeded!");
    else if ((bandwidthStatus & HighSpeedWithoutRate) != 0)
        messages.Add(3007, "No HighSpeed Samplingrate specified");

    if (record.VendorString.empty())
        messages.Add(2002, "Vendor Name not specified");
    if (record.VendorID == 0)
        messages.Add(2004, "Vendor ID not specified");
    if (record.ProductString.empty())
        messages.Add(2006, "Produt Name not specified");
    if (record.ProductID == 0)
        messages.Add(2008, "Produt ID not specified");
    if (highSpeed && record.HsProductID == 0)
        messages.Add(2017, "HighSpeed Produt ID not specified");
    if (record.IsBusPowered != 0 && record.BusPower == 0)
        messages.Add(2009, "Bus-Power not specified");
    // Control 2009 gets only one of these two messages: this one needs a current above 500, the
    // one before it a current of 0.
    if (record.IsBusPowered != 0 && record.BusPower > MaxBusCurrent)
        messages.Add(2009, "500mA is max for Bus-Powered devices!");
    if (record.DfuType > 0 && record.BulkType > 0)
        messages.Add(6501, "Can't combine DFU and RPC");

    if (!IsIdentifier(record.SymbolName))
        messages.Add(1082, "Invalid Symbol-Name");
    CheckValueLimits(record, chip, messages);
    return messages.Empty();
}

} // namespace qor::portscribe
