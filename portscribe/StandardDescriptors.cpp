/*
 * Lays the standard USB descriptors out as byte blocks and links them into a tree under the device
 * and its configuration. Constructors append the fields behind the two header bytes, and the
 * adding methods later patch counts, numbers and lengths at fixed offsets. The configuration is
 * the shared state: it hands out interface numbers and entity ids and keeps the audio and MIDI
 * functions built on request. Interfaces must be added before an association's range is set,
 * because the range is worked out from the configuration's current interface count.
 */
#include "portscribe/StandardDescriptors.h"

#include "portscribe/Audio10Function.h"
#include "portscribe/Audio20Function.h"
#include "portscribe/AudioControlEntities.h"
#include "portscribe/MidiFunction.h"

namespace qor::portscribe {

DESCDEVICE::DESCDEVICE(DescriptorSet& set, const DeviceClassTriple& deviceClass, uint16_t productId)
    : USBDESC(UsbDescriptorDevice), set_(set) {
    const DescriptorSetRequest& parameters = set.Parameters();
    // Sixteen bytes follow the two header bytes. The closing zero lands at offset 17, the number
    // of configurations, which AddConfiguration raises.
    AppendBlock(FieldBytes()
                    .U16(parameters.bcdUsb)
                    .U8(deviceClass.deviceClass)
                    .U8(deviceClass.subClass)
                    .U8(deviceClass.protocol)
                    .U8(set.Chip().ep0Size)
                    .U16(parameters.vendorId)
                    .U16(productId)
                    .U16(parameters.deviceRelease)
                    .U8(set.ManufacturerString())
                    .U8(set.ProductString())
                    .U8(set.SerialNumberString())
                    .U8(0));
}

void DESCDEVICE::Describe(TextBuffer& text) const {
    // Counting the header, the vendor id sits at offset 8 and the product id at offset 10.
    text.Print("DEVICE VendorID: 0%04Xh,  DeviceID: 0%04Xh", Word(8), Word(10));
}

DESCCONFIG* DESCDEVICE::AddConfiguration(uint8_t configurationString, uint8_t attributes, uint8_t maxPower) {
    // A second call changes nothing: the count stays at 1 and the first configuration is kept.
    if (configuration_ != nullptr)
        return nullptr;
    configuration_ = set_.Allocate<DESCCONFIG>(*this, configurationString, attributes, maxPower);
    SetByte(17, static_cast<uint8_t>(Byte(17) + 1));
    return configuration_;
}

// The qualifier copies the device's fields when it is first asked for, and later calls return that
// same node.
DESCDEVQUAL* DESCDEVICE::Qualifier() {
    if (qualifier_ == nullptr)
        qualifier_ = set_.Allocate<DESCDEVQUAL>(*this);
    return qualifier_;
}

void DESCDEVICE::RememberInterfaces(DESCINTERFACE* dfu, DESCINTERFACE* rpc) {
    dfuInterface_ = dfu;
    rpcInterface_ = rpc;
}

// The fixed 1 is the number of configurations, matching the single one a device accepts; the last
// byte is reserved and stays zero.
DESCDEVQUAL::DESCDEVQUAL(const DESCDEVICE& device) : USBDESC(UsbDescriptorDeviceQualifier) {
    AppendBlock(FieldBytes()
                    .U16(device.UsbVersion())
                    .U8(device.DeviceClass())
                    .U8(device.DeviceSubClass())
                    .U8(device.DeviceProtocol())
                    .U8(device.MaxPacketSize0())
                    .U8(1)
                    .U8(0));
}

void DESCDEVQUAL::Describe(TextBuffer& text) const {
    text.Append("DEVQUAL");
}

// The interface number (offset 2) and the endpoint count (offset 4) start at zero and are filled
// in by DESCCONFIG and AddEndpoint. The type is kept beside the bytes and is not part of the
// descriptor.
DESCINTERFACE::DESCINTERFACE(uint8_t alternateSetting, uint8_t interfaceClass, uint8_t subClass, uint8_t protocol,
                             uint8_t interfaceString, UsbInterfaceType type)
    : USBDESC(UsbDescriptorInterface), type_(type) {
    AppendBlock(
        FieldBytes().U8(0).U8(alternateSetting).U8(0).U8(interfaceClass).U8(subClass).U8(protocol).U8(interfaceString));
}

void DESCINTERFACE::Describe(TextBuffer& text) const {
    text.Print("INTERFACE(%d.%d, %d Bytes)", InterfaceNumber(), AlternateSetting(), Length());
}

void DESCINTERFACE::AddEndpoint(USBDESC* endpoint) {
    AddChild(endpoint);
    SetByte(4, static_cast<uint8_t>(Byte(4) + 1));
}

// The address is at offset 2, the attributes at 3, the packet size at 4 and 5, and the interval at
// 6.
DESCENDPOINT::DESCENDPOINT(uint8_t address, uint8_t attributes, uint16_t maxPacketSize, uint8_t interval)
    : USBDESC(UsbDescriptorEndpoint) {
    AppendBlock(FieldBytes().U8(address).U8(attributes).U16(maxPacketSize).U8(interval));
}

void DESCENDPOINT::Describe(TextBuffer& text) const {
    text.Print("ENDPOINT(%02X, %d Bytes)", Address(), Length());
}

// The total length starts at 9, this descriptor's own size: two header bytes and seven here. The 1
// at offset 5 is the configuration value a host selects it by.
DESCCONFIG::DESCCONFIG(DESCDEVICE& device, uint8_t configurationString, uint8_t attributes, uint8_t maxPower)
    : USBDESC(UsbDescriptorConfiguration), device_(device) {
    AppendBlock(FieldBytes().U16(9).U8(0).U8(1).U8(configurationString).U8(attributes).U8(maxPower));
}

// Defined here because the unique_ptr members need the complete audio function types to delete
// them, and the header only declares those.
DESCCONFIG::~DESCCONFIG() = default;

// The field has 16 bits, so the sum is cut to its low word.
void DESCCONFIG::AddToTotalLength(uint32_t n) {
    SetWord(2, static_cast<uint16_t>(Word(2) + n));
}

void DESCCONFIG::Describe(TextBuffer& text) const {
    text.Print("CONFIG(%d, %d Bytes)", Byte(5), TotalLength());
}

// The count before adding is the new number: the first interface gets 0 and leaves the count at 1.
uint8_t DESCCONFIG::AddInterface(DESCINTERFACE* interface) {
    const uint8_t number = InterfaceCount();
    interface->SetByte(2, number);
    AddChild(interface);
    // An interface past the table is still added and counted, but InterfaceTypeOf reports
    // USBIF_NONE for it.
    if (number < MaxInterfaces)
        interfaceTypes_[number] = interface->InterfaceType();
    SetByte(4, static_cast<uint8_t>(number + 1));
    return number;
}

// USB wants an association ahead of the interfaces it groups, so call this before adding them and
// SetFirstInterface afterwards.
DESCIFASSOC* DESCCONFIG::AddAssociation(uint8_t functionClass, uint8_t subClass, uint8_t protocol,
                                        uint8_t functionString) {
    auto* association = Set().Allocate<DESCIFASSOC>(*this, functionClass, subClass, protocol, functionString);
    AddChild(association);
    associations_.push_back(association);
    return association;
}

// The first setting must already have its number from AddInterface. The interface count stays as
// it is, since alternates share one interface.
void DESCCONFIG::AddAlternateSetting(DESCINTERFACE* first, DESCINTERFACE* alternate) {
    alternate->SetByte(2, first->InterfaceNumber());
    DESCINTERFACE* last = first;
    // Walking to the end of the chain keeps the alternates in the order they were added.
    while (last->nextAlternate_ != nullptr)
        last = last->nextAlternate_;
    last->nextAlternate_ = alternate;
    AddChild(alternate);
}

// The size is taken after the push, so the entity at index 0 gets id 1.
uint8_t DESCCONFIG::RegisterEntity(DESCACENTITY* entity) {
    entities_.push_back(entity);
    return static_cast<uint8_t>(entities_.size());
}

DESCACENTITY* DESCCONFIG::FindEntity(uint8_t id) const {
    for (DESCACENTITY* entity : entities_) {
        if (entity->EntityId() == id)
            return entity;
    }
    return nullptr;
}

UsbInterfaceType DESCCONFIG::InterfaceTypeOf(uint8_t number) const {
    return number < MaxInterfaces ? interfaceTypes_[number] : USBIF_NONE;
}

// The class 2.0 function takes precedence when both exist; with neither, the result is null.
const USBAUDIOSTREAMINGNODE* DESCCONFIG::AudioFunction() const {
    if (audioFunction20_ != nullptr)
        return audioFunction20_.get();
    return audioFunction10_.get();
}

// Later calls ignore their request. While the constructor runs the member is still null, so
// AudioFunction does not show the new function yet.
USBAUDIOSTREAMING10NODE* DESCCONFIG::AudioFunction10(const AudioFunctionRequest& request) {
    if (audioFunction10_ == nullptr)
        audioFunction10_ = std::make_unique<USBAUDIOSTREAMING10NODE>(*this, request);
    return audioFunction10_.get();
}

USBAUDIOSTREAMING20NODE* DESCCONFIG::AudioFunction20(const AudioFunctionRequest& request) {
    if (audioFunction20_ == nullptr)
        audioFunction20_ = std::make_unique<USBAUDIOSTREAMING20NODE>(*this, request);
    return audioFunction20_.get();
}

DESCMSINTERFACE* DESCCONFIG::MidiFunction(const MidiFunctionRequest& request) {
    if (midiFunction_ == nullptr) {
        midiFunction_ = Set().Allocate<DESCMSINTERFACE>(request.productString);
        // Adding comes before Build, so the interface already has its number when its contents are
        // made.
        AddInterface(midiFunction_);
        midiFunction_->Build(Set(), request);
    }
    return midiFunction_;
}

// First interface 0 with count 0 is the state SetFirstInterface takes for a fresh association.
DESCIFASSOC::DESCIFASSOC(const DESCCONFIG& config, uint8_t functionClass, uint8_t subClass, uint8_t protocol,
                         uint8_t functionString)
    : USBDESC(UsbDescriptorInterfaceAssociation), config_(config) {
    AppendBlock(FieldBytes().U8(0).U8(0).U8(functionClass).U8(subClass).U8(protocol).U8(functionString));
}

void DESCIFASSOC::Describe(TextBuffer& text) const {
    text.Print("INTERFACEASSOCIATION(FromIF %u, %u IFs, %d Bytes)", FirstInterface(), InterfaceCount(), Length());
}

// With 3 interfaces, n = 1 on a fresh association gives first 1, count 2. After two more
// interfaces, n = 3 equals 1 + 2 and the count becomes 5 - 1 = 4. A call with n = 4 instead shows
// the message and leaves both bytes alone.
void DESCIFASSOC::SetFirstInterface(uint8_t n, PromptIf& prompt) {
    const uint8_t interfaces = config_.InterfaceCount();
    if (FirstInterface() == 0 && InterfaceCount() == 0 && n <= interfaces) {
        SetByte(2, n);
        SetByte(3, static_cast<uint8_t>(interfaces - n));
    } else if (InterfaceCount() > 0 && FirstInterface() + InterfaceCount() == n) {
        SetByte(3, static_cast<uint8_t>(interfaces - FirstInterface()));
    } else {
        prompt.MessageBox("Invalid Interface Sequence!!", "Internal Error!!!", PromptButtons::Ok, PromptIcon::Error);
    }
}

} // namespace qor::portscribe
