/*
 * Lays out the USB Audio 1.0 descriptors byte by byte. Formats, terminals, units and endpoints
 * append their fields behind what the base class wrote, and accessors read them back at fixed
 * offsets, so field order and offsets must change together. The control header and the general
 * descriptors are added by separate calls, once their interface or endpoint has its place.
 */
#include "portscribe/Audio10Descriptors.h"

#include <algorithm>

namespace qor::portscribe {

DESCAC10INTERFACE::DESCAC10INTERFACE(uint8_t interfaceString, UsbInterfaceType type)
    : DESCACINTERFACE(0, 1, 1, 0, interfaceString, type) {}

// Keeps wTotalLength, at byte 5, in step with what joins the control interface: 8 plus a 12-byte
// input terminal gives 20. Amounts that arrive before AddHeader are ignored.
void DESCAC10INTERFACE::AddToTotalLength(uint32_t n) {
    if (Header() != nullptr)
        Header()->SetWord(5, static_cast<uint16_t>(Header()->Word(5) + n));
}

void DESCAC10INTERFACE::Describe(TextBuffer& text) const {
    text.Print("AC10INTERFACE(%d.%d, %d Bytes)", InterfaceNumber(), AlternateSetting(),
               Header() != nullptr ? HeaderTotalLength() : 0);
}

void DESCAC10INTERFACE::AddHeader(DescriptorSet& set) {
    USBDESC* header = set.Allocate<USBDESC>(UsbDescriptorClassInterface);
    // wTotalLength starts at the header's own 8 bytes; everything added later is counted in.
    header->AppendBlock(FieldBytes().U8(AudioControlHeader).U16(0x0100).U16(8).U8(0));
    AttachHeader(header);
}

// Needs the header in place. A second streaming interface numbered 2 puts 2 at byte 9, raises the
// count at byte 7 from 1 to 2, and returns 2.
uint32_t DESCAC10INTERFACE::AddStreamingInterface(const DESCINTERFACE& interface) {
    USBDESC* header = Header();
    const uint8_t size = header->Byte(7);
    header->AppendBlock(FieldBytes().U8(interface.InterfaceNumber()));
    header->SetByte(7, static_cast<uint8_t>(size + 1));
    return size + 1u;
}

DESCAS10FORMAT_I::DESCAS10FORMAT_I(uint32_t channels, uint32_t bits, std::span<const uint32_t> rates) {
    rates = rates.first(std::min(rates.size(), MaxRates));
    FieldBytes fields;
    // The sample size is rounded up to whole bytes: 20 bits gives (20 + 7) / 8 = 3. The count is
    // taken after the cut to MaxRates, so it matches the entries written.
    fields.U8(2).U8(1).U8(channels).U8((bits + 7) / 8).U8(bits).U8(static_cast<uint32_t>(rates.size()));
    for (uint32_t rate : rates)
        fields.U24(rate);
    AppendBlock(fields);
}

uint32_t DESCAS10FORMAT_I::Rate(size_t index) const {
    // Entries are three bytes, low byte first: index 1 starts at byte 11, and 80 BB 00 reads as
    // 48000.
    const size_t at = 8 + 3 * index;
    return Byte(at) | Byte(at + 1) << 8 | static_cast<uint32_t>(Byte(at + 2)) << 16;
}

// Compares nothing, so the rates must be passed in ascending order for this to be the highest.
uint32_t DESCAS10FORMAT_I::HighestRate() const {
    return RateCount() == 0 ? 0 : Rate(RateCount() - 1u);
}

DESCAS10INTERFACE::ASDESC::ASDESC(const DESCAS10INTERFACE& owner, uint8_t terminalLink, uint8_t delay)
    : USBDESC(UsbDescriptorClassInterface), owner_(owner) {
    AppendBlock(FieldBytes().U8(1).U8(terminalLink).U8(delay).U16(owner.Format()->FormatTag()));
}

// The format is not a child of this descriptor; this hook writes it out, as DumpHook prints it.
void DESCAS10INTERFACE::ASDESC::AppendHookBytes(ByteBuffer& out) const {
    CollectBytes(out, *owner_.Format());
}

size_t DESCAS10INTERFACE::ASDESC::DumpHook(TextBuffer& text, int depth) const {
    return DumpTree(text, *owner_.Format(), depth);
}

DESCAS10INTERFACE::DESCAS10INTERFACE(UsbInterfaceType type, const DESCASFORMAT* format)
    : DESCASINTERFACE(1, 0, type, format) {}

void DESCAS10INTERFACE::Describe(TextBuffer& text) const {
    text.Print("AS10INTERFACE(%d.%d, %d Bytes)", InterfaceNumber(), AlternateSetting(), Length());
}

void DESCAS10INTERFACE::AddGeneral(DescriptorSet& set, uint8_t terminalLink, uint8_t delay) {
    AddChild(set.Allocate<ASDESC>(*this, terminalLink, delay));
    // Being no child, the format has its length added by hand: 14 bytes with two rates.
    PropagateLength(this, Format()->Length());
}

DESCAS10ENDPOINT::DESCAS10ENDPOINT(uint8_t address, uint8_t attributes, uint16_t maxPacketSize, uint8_t synchAddress)
    : DESCENDPOINT(address, attributes, maxPacketSize, 1) {
    AppendBlock(FieldBytes().U8(0).U8(synchAddress));
}

void DESCAS10ENDPOINT::Describe(TextBuffer& text) const {
    text.Print("AS10ENDPOINT(%02X, %d Bytes, Size %u)", Address(), Length(), MaxPacketSize());
}

void DESCAS10ENDPOINT::AddGeneral(DescriptorSet& set, uint8_t attributes) {
    USBDESC* general = set.Allocate<USBDESC>(UsbDescriptorClassEndpoint);
    general->AppendBlock(FieldBytes().U8(1).U8(attributes).U8(0).U16(0));
    AddChild(general);
}

DESCAS10FBENDPOINT::DESCAS10FBENDPOINT(uint8_t address, uint16_t maxPacketSize)
    : DESCENDPOINT(address, 0x01, maxPacketSize, 1) {
    AppendBlock(FieldBytes().U8(6).U8(0));
}

void DESCAS10FBENDPOINT::Describe(TextBuffer& text) const {
    text.Print("AS10FBENDPOINT(%02X, %d Bytes)", Address(), Length());
}

DESCAC10INPUTTERMINAL::DESCAC10INPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType, uint32_t channels)
    : DESCACTERMINAL(config, AudioInputTerminal, terminalType) {
    // Only a stereo pair names its channels (left and right front).
    AppendBlock(FieldBytes().U8(channels).U16(channels == 2 ? 0x0003 : 0x0000).U8(0).U8(0));
}

void DESCAC10INPUTTERMINAL::Describe(TextBuffer& text) const {
    text.Print("AC10INPUTTERMINAL(%d, %d Bytes)", EntityId(), Length());
}

DESCAC10OUTPUTTERMINAL::DESCAC10OUTPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType)
    : DESCACOUTPUTTERMINAL(config, terminalType) {
    AppendBlock(FieldBytes().U8(0));
}

void DESCAC10OUTPUTTERMINAL::Describe(TextBuffer& text) const {
    text.Print("AC10OUTPUTTERMINAL(%d, %d Bytes)", EntityId(), Length());
}

DESCAC10FEATUREUNIT::DESCAC10FEATUREUNIT(DESCCONFIG& config, const DESCACENTITY& source, bool outputSide)
    : DESCFEATUREUNIT(config, source, outputSide), channels_(std::min(source.ChannelCount(), MaxChannels)) {
    FieldBytes fields;
    fields.U8(1); // bControlSize
    // Channel 0 is the master, hence one byte more than there are channels: a stereo unit has
    // bytes 6 to 8, then iFeature at 9.
    for (uint32_t channel = 0; channel <= channels_; ++channel)
        fields.U8(0);
    fields.U8(0); // iFeature
    AppendBlock(fields);
}

void DESCAC10FEATUREUNIT::AddControl(uint32_t channel, uint32_t selector) {
    // One control byte a channel: selectors 9 and 10 are valid but have no bit to set.
    if (selector == 0 || selector >= 11 || channel > channels_ || selector > 8)
        return;
    // Selector n sets bit n - 1 and keeps the earlier ones: selectors 1 and 2 together leave 0x03.
    SetByte(6 + channel, static_cast<uint8_t>(Controls(channel) | 1u << (selector - 1)));
}

void DESCAC10FEATUREUNIT::Describe(TextBuffer& text) const {
    text.Print("ACFEATURE10(%d, %d Bytes)", EntityId(), Length());
}

} // namespace qor::portscribe
