/*
 * Lays out the USB Audio 2.0 descriptors, in which the sampling rates belong to a clock and not to
 * a format. A clock source keeps the rates, a selector points at the source, and terminals name a
 * clock by its ID, so that ID must be known before a terminal is made. Constructors append fields
 * in the order that the offset-based accessors and setters expect. The header and the general
 * descriptors are added by separate calls.
 */
#include "portscribe/Audio20Descriptors.h"

#include <algorithm>

namespace qor::portscribe {
namespace {

constexpr uint8_t AudioClockSource = 0x0A;
constexpr uint8_t AudioClockSelector = 0x0B;
constexpr uint8_t ProtocolVersion2 = 0x20;

} // namespace

DESCAC20INTERFACE::DESCAC20INTERFACE(uint8_t interfaceString)
    : DESCACINTERFACE(0, 1, 1, ProtocolVersion2, interfaceString, USBIF_AUDIO_CONTROL) {}

void DESCAC20INTERFACE::AddToTotalLength(uint32_t n) {
    // wTotalLength sits at byte 6, one later than in 1.0, because the category byte comes before
    // it.
    if (Header() != nullptr)
        Header()->SetWord(6, static_cast<uint16_t>(Header()->Word(6) + n));
}

void DESCAC20INTERFACE::Describe(TextBuffer& text) const {
    text.Print("AC20INTERFACE(%d.%d, %d Bytes)", InterfaceNumber(), AlternateSetting(),
               Header() != nullptr ? HeaderTotalLength() : 0);
}

void DESCAC20INTERFACE::AddHeader(DescriptorSet& set) {
    USBDESC* header = set.Allocate<USBDESC>(UsbDescriptorClassInterface);
    // Category 9: I/O box. wTotalLength starts at the header's own 9 bytes.
    header->AppendBlock(FieldBytes().U8(AudioControlHeader).U16(0x0200).U8(0x09).U16(9).U8(0));
    AttachHeader(header);
}

// The rates, at most MaxRates of them, stay in rates_ and are not among the descriptor's bytes.
DESCAS20CLOCKSOURCE::DESCAS20CLOCKSOURCE(DESCCONFIG& config, uint8_t clockString, std::span<const uint32_t> rates)
    : DESCACENTITY(config, AudioClockSource), rates_(rates.begin(), rates.begin() + std::min(rates.size(), MaxRates)) {
    // An internal programmable clock whose frequency the host may set and read.
    AppendBlock(FieldBytes().U8(0x03).U8(0x03).U8(0).U8(clockString));
}

void DESCAS20CLOCKSOURCE::Describe(TextBuffer& text) const {
    text.Print("AS20CLOCKSOURCE(ID %u, %d Bytes)", EntityId(), Length());
}

DESCAS20CLOCKSELECTOR::DESCAS20CLOCKSELECTOR(DESCCONFIG& config) : DESCACENTITY(config, AudioClockSelector) {
    AppendBlock(FieldBytes().U8(1).U8(0).U8(0x03).U8(0));
}

void DESCAS20CLOCKSELECTOR::Describe(TextBuffer& text) const {
    text.Print("AS20CLOCKSELECTOR(ID%u, %d Bytes)", EntityId(), Length());
}

// Byte 5 is the selector's one input pin, which the constructor leaves at 0. The source's address
// is kept as well, so the source must outlive its use through source_.
void DESCAS20CLOCKSELECTOR::ConnectSource(const DESCAS20CLOCKSOURCE& source) {
    SetByte(5, source.EntityId());
    source_ = &source;
}

DESCAC20INPUTTERMINAL::DESCAC20INPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType, uint8_t clockId,
                                             uint32_t channels, uint8_t channelNames)
    : DESCACTERMINAL(config, AudioInputTerminal, terminalType) {
    AppendBlock(
        FieldBytes().U8(clockId).U8(channels).U16(channels == 2 ? 0x0003 : 0).U16(0).U8(channelNames).U16(0).U8(0));
}

// The constructor writes the 32-bit channel map as two 16-bit halves, low half first, from byte 9;
// a stereo terminal gives 0x00000003.
uint32_t DESCAC20INPUTTERMINAL::ChannelConfig() const {
    return Word(9) | static_cast<uint32_t>(Word(11)) << 16;
}

void DESCAC20INPUTTERMINAL::Describe(TextBuffer& text) const {
    text.Print("AC20INPUTTERMINAL(%d, %d Bytes)", EntityId(), Length());
}

DESCAC20OUTPUTTERMINAL::DESCAC20OUTPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType, uint8_t clockId)
    : DESCACOUTPUTTERMINAL(config, terminalType) {
    AppendBlock(FieldBytes().U8(clockId).U16(0).U8(0));
}

void DESCAC20OUTPUTTERMINAL::Describe(TextBuffer& text) const {
    text.Print("AC20OUTPUTTERMINAL(%d, %d Bytes)", EntityId(), Length());
}

// bitmaps_ is sized from channels_, so channels_ has to be declared ahead of it in the class.
// Channel 0, the master, has an entry too: a stereo unit has its 32-bit control fields at bytes 5,
// 9 and 13, and iFeature at 17.
DESCAC20FEATUREUNIT::DESCAC20FEATUREUNIT(DESCCONFIG& config, const DESCACENTITY& source, bool outputSide)
    : DESCFEATUREUNIT(config, source, outputSide), channels_(std::min(source.ChannelCount(), MaxChannels)),
      bitmaps_(channels_ + 1, 0) {
    FieldBytes fields;
    for (uint32_t channel = 0; channel <= channels_; ++channel)
        fields.U16(0).U16(0);
    fields.U8(0); // iFeature
    AppendBlock(fields);
}

uint32_t DESCAC20FEATUREUNIT::Controls(uint32_t channel) const {
    const size_t at = 5 + 4 * channel;
    return Word(at) | static_cast<uint32_t>(Word(at + 2)) << 16;
}

// Records a control twice: as one bit in bitmaps_ and as two bits in the descriptor, where 3 means
// that the host may read and set it. Selector 2 gives 0x0002 and 0x0000000C. Selector 16 is the
// last that fits, with bit 15 and bits 30 and 31; higher ones, 0 and channels beyond channels_ are
// ignored.
void DESCAC20FEATUREUNIT::AddControl(uint32_t channel, uint32_t selector) {
    if (selector == 0 || selector >= 17 || channel > channels_)
        return;
    bitmaps_[channel] = static_cast<uint16_t>(bitmaps_[channel] | 1u << (selector - 1));
    const uint32_t controls = Controls(channel) | 3u << (2 * (selector - 1));
    const size_t at = 5 + 4 * channel;
    SetWord(at, static_cast<uint16_t>(controls));
    SetWord(at + 2, static_cast<uint16_t>(controls >> 16));
}

void DESCAC20FEATUREUNIT::Describe(TextBuffer& text) const {
    text.Print("ACFEATURE20(%d, %d Bytes)", EntityId(), Length());
}

// Holds neither channels nor rates, unlike the 1.0 format: the channel count is in ASDESC, the
// rates are with the clock source.
DESCAS20FORMAT_I::DESCAS20FORMAT_I(uint32_t bytesPerSample, uint32_t bits) {
    AppendBlock(FieldBytes().U8(2).U8(1).U8(bytesPerSample).U8(bits));
}

void DESCAS20FORMAT_I::Describe(TextBuffer& text) const {
    text.Print("AS20FORMAT_I(%u Bits, %d Bytes)", Byte(5), Length());
}

DESCAS20INTERFACE::ASDESC::ASDESC(const DESCAS20INTERFACE& owner, uint8_t terminalLink, uint32_t channels,
                                  uint8_t channelNames)
    : USBDESC(UsbDescriptorClassInterface), owner_(owner) {
    AppendBlock(
        FieldBytes().U8(1).U8(terminalLink).U8(0).U8(1).U16(1).U16(0).U8(channels).U16(0).U16(0).U8(channelNames));
}

void DESCAS20INTERFACE::ASDESC::AppendHookBytes(ByteBuffer& out) const {
    CollectBytes(out, *owner_.Format());
}

size_t DESCAS20INTERFACE::ASDESC::DumpHook(TextBuffer& text, int depth) const {
    return DumpTree(text, *owner_.Format(), depth);
}

DESCAS20INTERFACE::DESCAS20INTERFACE(UsbInterfaceType type, const DESCASFORMAT* format)
    : DESCASINTERFACE(1, ProtocolVersion2, type, format) {}

void DESCAS20INTERFACE::Describe(TextBuffer& text) const {
    text.Print("AS20INTERFACE(%d.%d, %d Bytes)", InterfaceNumber(), AlternateSetting(), Length());
}

// The format must be set by now: ASDESC's hook writes it out and, as it is no child, its 6 bytes
// are added to the lengths here.
void DESCAS20INTERFACE::AddGeneral(DescriptorSet& set, uint8_t terminalLink, uint32_t channels, uint8_t channelNames) {
    AddChild(set.Allocate<ASDESC>(*this, terminalLink, channels, channelNames));
    PropagateLength(this, Format()->Length());
}

DESCAS20ENDPOINT::DESCAS20ENDPOINT(uint8_t address, uint8_t attributes, uint16_t maxPacketSize)
    : DESCENDPOINT(address, attributes, maxPacketSize, 1) {}

void DESCAS20ENDPOINT::Describe(TextBuffer& text) const {
    text.Print("AS20ENDPOINT(%02X, %d Bytes, Size %u)", Address(), Length(), MaxPacketSize());
}

// No sampling frequency control is offered here, in contrast to 1.0, because the clock source has
// it.
void DESCAS20ENDPOINT::AddGeneral(DescriptorSet& set) {
    USBDESC* general = set.Allocate<USBDESC>(UsbDescriptorClassEndpoint);
    general->AppendBlock(FieldBytes().U8(1).U8(0).U8(0).U8(1).U16(1));
    AddChild(general);
}

// The attributes 0x11 mark an isochronous endpoint used for feedback, so its role shows without a
// synch address in the data endpoint.
DESCAS20FBENDPOINT::DESCAS20FBENDPOINT(uint8_t address, uint16_t maxPacketSize)
    : DESCENDPOINT(address, 0x11, maxPacketSize, 4) {}

void DESCAS20FBENDPOINT::Describe(TextBuffer& text) const {
    text.Print("AS20FBENDPOINT(%02X, %d Bytes)", Address(), Length());
}

} // namespace qor::portscribe
