/*
 * Translates a configuration record into a tree of USB descriptor nodes. BuildDescriptorSet looks
 * up the chip, derives the device parameters, adjusts the product IDs for a DFU-only device and
 * creates the set; SetBuilder then fills it with one configuration per speed. The steps share the
 * set, which supplies the devices and string indices, so changing the order of the calls renumbers
 * interfaces and strings. Product IDs have to be final before the set exists, because it keeps its
 * own copy of the request.
 */
#include "portscribe/DescriptorSetBuilder.h"

#include "portscribe/Audio10Function.h"
#include "portscribe/Audio20Function.h"
#include "portscribe/DfuRpcInterfaces.h"
#include "portscribe/MidiFunction.h"

#include <algorithm>

namespace qor::portscribe {
namespace {

constexpr DeviceClassTriple CompositeDevice{0xEF, 2, 1}; // functions described by associations
constexpr uint8_t AudioFunctionClass = 1;
constexpr uint8_t AudioFunction20Protocol = 0x20;
// Older Windows hosts fail on MIDI OUT endpoints above this size.
constexpr uint16_t LegacyMidiOutPacketSize = 256;
constexpr size_t FullSpeed = 0;
constexpr size_t HighSpeed = 1;

// Lives only during BuildDescriptorSet and keeps references to the record, the set and the prompt.
// Power is worked out once, so both speeds report the same attributes and current.
class SetBuilder {
public:
    SetBuilder(const ConfigRecord& record, DescriptorSet& set, PromptIf& prompt)
        : record_(record), set_(set), chip_(set.Chip()), prompt_(prompt), power_(PowerOf(record)) {}

    void BuildDfuModeOnly() {
        if (chip_.highSpeed) {
            DESCCONFIG* config = AddConfiguration(*set_.HighSpeedDevice(), u"HighSpeed Config");
            AddDfuInterface(record_, set_, *config);
        }
        DESCCONFIG* config = AddConfiguration(*set_.FullSpeedDevice(), u"FullSpeed Config");
        AddDfuInterface(record_, set_, *config);
    }

    void BuildHighSpeed() {
        // Not null here: the caller checks chip->highSpeed, and for such a chip DeviceParametersOf
        // sets bcdUsb to 0x0200.
        DESCDEVICE& device = *set_.HighSpeedDevice();
        DESCCONFIG& config =
            *AddConfiguration(device, record_.BulkType == 2 ? u"HighSpeed Config (VRPC)" : u"HighSpeed Config");
        // Comes first so that DFU and RPC get the lowest interface numbers.
        // WriteMsCompatIdDescriptor writes a section for each number up to the higher of the two,
        // so low numbers keep it short.
        AddDfuAndRpc(device, config, HighSpeed);

        const SelectedRates rates = RatesFromMask(record_.AudioHiRate);
        if (!rates.rates.empty() && (record_.AudioHiOut != 0 || record_.AudioHiIn != 0)) {
            DESCIFASSOC* association =
                config.AddAssociation(AudioFunctionClass, 0, AudioFunction20Protocol, set_.ProductString());
            AudioFunctionRequest request =
                AudioRequest(rates, record_.AudioHiBits, record_.AudioHiIn, record_.AudioHiOut, true);
            request.inNames = record_.AudioHiInName;
            request.outNames = record_.AudioHiOutName;
            USBAUDIOSTREAMING20NODE* function = config.AudioFunction20(request);
            // The association is added before the function it groups, when the number of the
            // control interface is not yet known, so it is filled in afterwards.
            association->SetFirstInterface(function->ControlInterface()->InterfaceNumber(), prompt_);
            ApplyFeatureOptions(FeatureOptionsOf(record_), *function);
        }

        if (HasMidi(HighSpeed)) {
            DESCIFASSOC* association = config.AddAssociation(AudioFunctionClass, 0, 0, set_.ProductString());
            // Passed as null even when there is an audio function, so MIDI gets a control
            // interface of its own; the call stores it here for the association below.
            DESCAC10INTERFACE* control = nullptr;
            uint16_t outSize = chip_.midiOutPacketSize[HighSpeed];
            // Lowers a larger size only: 512 becomes 256, while 64 stays. The IN endpoint is not
            // affected.
            if (record_.LegacyWin7 != 0)
                outSize = std::min(outSize, LegacyMidiOutPacketSize);
            AddMidiFunction(control, record_, set_, config, chip_.midiInPacketSize[HighSpeed], outSize);
            association->SetFirstInterface(control->InterfaceNumber(), prompt_);
        }
    }

    void BuildFullSpeed() {
        DESCDEVICE& device = *set_.FullSpeedDevice();
        DESCCONFIG& config =
            *AddConfiguration(device, record_.BulkType == 2 ? u"FullSpeed Config (VRPC)" : u"FullSpeed Config");
        AddDfuAndRpc(device, config, FullSpeed);

        DESCAC10INTERFACE* control = nullptr;
        const SelectedRates rates = RatesFromMask(record_.AudioLoRate);
        if (!rates.rates.empty() && (record_.AudioLoOut != 0 || record_.AudioLoIn != 0)) {
            USBAUDIOSTREAMING10NODE* function = config.AudioFunction10(
                AudioRequest(rates, record_.AudioLoBits, record_.AudioLoIn, record_.AudioLoOut, false));
            ApplyFeatureOptions(FeatureOptionsOf(record_), *function);
            // At this speed MIDI joins the audio function's control interface instead of adding a
            // second one.
            control = function->ControlInterface();
        }

        // Without an audio function of its own class to join, the MIDI function brings its own
        // control interface; no association at full speed.
        if (HasMidi(FullSpeed))
            AddMidiFunction(control, record_, set_, config, chip_.midiInPacketSize[FullSpeed],
                            chip_.midiOutPacketSize[FullSpeed]);
    }

private:
    DESCCONFIG* AddConfiguration(DESCDEVICE& device, const char16_t* name) {
        return device.AddConfiguration(set_.AddString(name), power_.attributes, power_.maxPower);
    }

    void AddDfuAndRpc(DESCDEVICE& device, DESCCONFIG& config, size_t speed) {
        DESCINTERFACE* dfu = AddDfuInterface(record_, set_, config);
        DESCINTERFACE* rpc = AddRpcInterface(record_, set_, config, chip_.rpcInEndpoint, chip_.rpcOutEndpoint,
                                             chip_.rpcPacketSize[speed]);
        // WriteMsOsDescriptors later reads the two interface numbers from the device to bind
        // WinUSB.
        device.RememberInterfaces(dfu, rpc);
    }

    // A direction counts only with both channels in the record and a packet size for this speed in
    // the chip's data: two input channels on a chip with IN size 0, and no output channels, give
    // no MIDI function.
    bool HasMidi(size_t speed) const {
        return (record_.MidiInChn > 0 && chip_.midiInPacketSize[speed] != 0) ||
               (record_.MidiOutChn > 0 && chip_.midiOutPacketSize[speed] != 0);
    }

    // Channel names are not set here; only the high-speed caller adds them.
    AudioFunctionRequest AudioRequest(const SelectedRates& rates, uint32_t bits, uint32_t in, uint32_t out,
                                      bool highSpeed) const {
        AudioFunctionRequest request;
        request.bits = bits;
        request.rates = rates.rates;
        request.inChannels = in;
        request.outChannels = out;
        request.inEndpoint = chip_.audioInEndpoint;
        request.outEndpoint = chip_.audioOutEndpoint;
        request.implicitFeedback = chip_.implicitFeedback;
        request.feedbackEndpoint = chip_.feedbackEndpoint;
        request.feedbackPacketSize = chip_.feedbackPacketSize;
        request.highSpeed = highSpeed;
        request.productString = set_.ProductString();
        return request;
    }

    static FeatureOptions FeatureOptionsOf(const ConfigRecord& record) {
        return {record.FeatInMute != 0, record.FeatOutMute != 0, record.FeatOutTone != 0, record.FeatOutVolume != 0};
    }

    const ConfigRecord& record_;
    DescriptorSet& set_;
    const ChipDescription& chip_;
    PromptIf& prompt_;
    const ConfigurationPower power_;
};

} // namespace

// A bus-powered record with 101 mA gives (101 + 1) / 2 = 51 units, that is 102 mA; 500 mA gives
// 250.
ConfigurationPower PowerOf(const ConfigRecord& record) {
    // Bit 7 of bmAttributes has to be set; bit 6 marks a self-powered device, which asks the bus
    // for no current.
    if (record.IsBusPowered == 0)
        return {0xC0, 0};
    // Units of 2 mA, rounded up; validation keeps the current at 500 mA or below.
    return {0x80, static_cast<uint8_t>(std::min<uint32_t>((record.BusPower + 1) / 2, 0xFF))};
}

DescriptorSetRequest DeviceParametersOf(const ConfigRecord& record, const ChipDescription& chip) {
    DescriptorSetRequest request;
    request.chip = &chip;
    // The plain device leaves its class at 0, which refers the host to the classes of the
    // interfaces.
    if (!chip.highSpeed && record.DfuType == 0 && record.BulkType == 0) {
        request.bcdUsb = 0x0101;
        request.fullSpeed = {0, 0, 0};
        request.highSpeedProductId = static_cast<uint16_t>(record.ProductID);
    } else {
        request.bcdUsb = 0x0200;
        request.fullSpeed = CompositeDevice;
        // A high-speed product ID of 0 means the record sets none, and the ordinary one is used.
        request.highSpeedProductId =
            static_cast<uint16_t>(record.HsProductID != 0 ? record.HsProductID : record.ProductID);
    }
    request.highSpeed = CompositeDevice;
    request.vendorId = static_cast<uint16_t>(record.VendorID);
    request.productId = static_cast<uint16_t>(record.ProductID);
    request.deviceRelease = static_cast<uint16_t>(record.VersionNo);
    request.vendorText = record.VendorString;
    request.productText = record.ProductString;
    request.serialNumber = record.EnableSerno != 0;
    return request;
}

std::unique_ptr<DescriptorSet> BuildDescriptorSet(const ConfigRecord& record, PromptIf& prompt) {
    const ChipDescription* chip = ChipRow(record);
    if (chip == nullptr)
        return nullptr;
    DescriptorSetRequest request = DeviceParametersOf(record, *chip);
    const bool dfuModeOnly = record.DfuType == 2;
    if (dfuModeOnly) {
        // An ID of 0 keeps the one chosen above. On a high-speed chip the high-speed choice is
        // therefore DfuHsProductID, then HsProductID, then ProductID.
        if (record.DfuProductID != 0)
            request.productId = static_cast<uint16_t>(record.DfuProductID);
        if (chip->highSpeed && record.DfuHsProductID != 0)
            request.highSpeedProductId = static_cast<uint16_t>(record.DfuHsProductID);
    }
    auto set = std::make_unique<DescriptorSet>(request);
    SetBuilder builder(record, *set, prompt);
    if (dfuModeOnly) {
        builder.BuildDfuModeOnly();
    } else {
        if (chip->highSpeed)
            builder.BuildHighSpeed();
        builder.BuildFullSpeed();
    }
    return set;
}

} // namespace qor::portscribe
