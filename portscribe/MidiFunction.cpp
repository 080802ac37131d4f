/*
 * Builds the MIDI streaming interface of a configuration: a class header, the jacks of each port
 * and up to two bulk endpoints. AddMidiFunction gathers ports, names and endpoint addresses from
 * the record and the chip into a request; Build turns such a request into descriptors. Jack ids
 * come from one counter and tie the parts together: OUT jacks name the IN jack that feeds them,
 * and the endpoints list the embedded jacks they carry. The header's total length grows through
 * AddToTotalLength while parts are added.
 */
#include "portscribe/MidiFunction.h"

#include <algorithm>
#include <vector>

namespace qor::portscribe {
namespace {

constexpr uint8_t MidiInJack = 0x02;
constexpr uint8_t MidiOutJack = 0x03;
constexpr uint8_t JackEmbedded = 0x01;
constexpr uint8_t JackExternal = 0x02;

} // namespace

DESCMIDIJACK::DESCMIDIJACK(uint8_t subtype, uint8_t jackType, uint8_t id) : USBDESC(UsbDescriptorClassInterface) {
    // These follow the length and type bytes, so the subtype is byte 2, the jack type byte 3 and
    // the id byte 4, where Describe and JackId read them. Derived jacks append from byte 5 on.
    AppendBlock(FieldBytes().U8(subtype).U8(jackType).U8(id));
}

void DESCMIDIJACK::Describe(TextBuffer& text) const {
    text.Print("MIDIJACK(%s,%s,%d, %d Bytes)", Byte(2) == MidiInJack ? "IN" : "OUT",
               Byte(3) == JackEmbedded ? "EMBEDDED" : "EXTERNAL", JackId(), Length());
}

DESCMIDIINJACK::DESCMIDIINJACK(uint8_t jackType, uint8_t id, uint8_t jackString)
    : DESCMIDIJACK(MidiInJack, jackType, id) {
    AppendBlock(FieldBytes().U8(jackString));
}

DESCMIDIOUTJACK::DESCMIDIOUTJACK(uint8_t jackType, uint8_t id, uint8_t sourceId, uint8_t sourcePin, uint8_t jackString)
    : DESCMIDIJACK(MidiOutJack, jackType, id) {
    // Byte 5 is the pin count, always 1 here; the source id and pin land in bytes 6 and 7, which
    // Describe prints. The jack is 9 bytes long.
    AppendBlock(FieldBytes().U8(1).U8(sourceId).U8(sourcePin).U8(jackString));
}

void DESCMIDIOUTJACK::Describe(TextBuffer& text) const {
    DESCMIDIJACK::Describe(text);
    text.Print("->IN(Id%d/Pin%d)", Byte(6), Byte(7));
}

DESCMSENDPOINT::DESCMSENDPOINT(uint8_t address, uint16_t maxPacketSize)
    : DESCENDPOINT(address, EndpointBulk, maxPacketSize, 0) {
    // Audio-class endpoints end in bRefresh and bSynchAddress, both zero for a MIDI bulk endpoint.
    AppendBlock(FieldBytes().U8(0).U8(0));
}

void DESCMSENDPOINT::Describe(TextBuffer& text) const {
    // Before AddJacks has run there is no list yet, and the endpoint is shown with 0 jacks.
    const uint8_t jacks = general_ != nullptr ? general_->Byte(3) : 0;
    text.Print("MSENDPOINT(%02X, %d Jacks:", Address(), jacks);
    for (uint8_t i = 0; i < jacks; ++i)
        text.Print(" %d", general_->Byte(4 + i));
    text.Print(")");
}

void DESCMSENDPOINT::AddJacks(DescriptorSet& set, std::span<const uint8_t> jackIds) {
    // Ids past MaxJacks are dropped, so the count byte agrees with the ids that follow it.
    jackIds = jackIds.first(std::min(jackIds.size(), MaxJacks));
    USBDESC* general = set.Allocate<USBDESC>(UsbDescriptorClassEndpoint);
    FieldBytes fields;
    fields.U8(1).U8(static_cast<uint32_t>(jackIds.size()));
    for (uint8_t id : jackIds)
        fields.U8(id);
    general->AppendBlock(fields);
    AddChild(general);
    general_ = general;
}

DESCMSINTERFACE::DESCMSINTERFACE(uint8_t interfaceString) : DESCINTERFACE(0, 1, 3, 0, interfaceString, USBIF_MIDI) {}

void DESCMSINTERFACE::AddToTotalLength(uint32_t n) {
    // Build sets header_ only after adding the header, so a length reported during that step is
    // ignored; its 7 bytes are already in the starting value. The field lies at bytes 5 and 6.
    if (header_ != nullptr)
        header_->SetWord(5, static_cast<uint16_t>(header_->Word(5) + n));
}

void DESCMSINTERFACE::Describe(TextBuffer& text) const {
    text.Print("MSINTERFACE(%d.%d)", InterfaceNumber(), AlternateSetting());
}

void DESCMSINTERFACE::Build(DescriptorSet& set, const MidiFunctionRequest& request) {
    USBDESC* header = set.Allocate<USBDESC>(UsbDescriptorClassInterface);
    // wTotalLength starts at the header's 7 bytes and counts every jack and endpoint after it.
    header->AppendBlock(FieldBytes().U8(1).U16(0x0100).U16(7));
    AddChild(header);
    header_ = header;

    // Limiting by the number of names as well keeps the name lookups below within their spans.
    const uint32_t inPorts = std::min({request.inPorts, MaxPorts, static_cast<uint32_t>(request.inNames.size())});
    const uint32_t outPorts = std::min({request.outPorts, MaxPorts, static_cast<uint32_t>(request.outNames.size())});
    std::vector<uint8_t> embeddedIn;
    std::vector<uint8_t> externalIn;
    std::vector<uint8_t> embeddedOut;
    // IN jacks are made first because the OUT jacks need their ids as sources. With one OUT and
    // two IN ports, the embedded IN jack gets id 1, the external IN jacks 2 and 3, the embedded
    // OUT jacks 4 and 5 and the external OUT jack 6.
    for (uint32_t port = 0; port < outPorts; ++port) {
        embeddedIn.push_back(NextJackId());
        AddChild(set.Allocate<DESCMIDIINJACK>(JackEmbedded, embeddedIn.back(), set.AddString(request.outNames[port])));
    }
    for (uint32_t port = 0; port < inPorts; ++port) {
        externalIn.push_back(NextJackId());
        AddChild(set.Allocate<DESCMIDIINJACK>(JackExternal, externalIn.back(), set.AddString(request.inNames[port])));
    }
    // Each OUT jack's one pin is numbered after its port, so a host can tell the ports apart.
    for (uint32_t port = 0; port < inPorts; ++port) {
        embeddedOut.push_back(NextJackId());
        AddChild(set.Allocate<DESCMIDIOUTJACK>(JackEmbedded, embeddedOut.back(), externalIn[port], port + 1,
                                               set.AddString(request.inNames[port])));
    }
    for (uint32_t port = 0; port < outPorts; ++port) {
        AddChild(set.Allocate<DESCMIDIOUTJACK>(JackExternal, NextJackId(), embeddedIn[port], port + 1,
                                               set.AddString(request.outNames[port])));
    }
    // A direction without ports gets no endpoint. Data from the host enters through the embedded
    // IN jacks, so the OUT endpoint lists those.
    if (outPorts > 0) {
        auto* endpoint = set.Allocate<DESCMSENDPOINT>(request.outEndpoint, request.outPacketSize);
        AddEndpoint(endpoint);
        endpoint->AddJacks(set, embeddedIn);
    }
    if (inPorts > 0) {
        auto* endpoint = set.Allocate<DESCMSENDPOINT>(request.inEndpoint, request.inPacketSize);
        AddEndpoint(endpoint);
        endpoint->AddJacks(set, embeddedOut);
    }
}

DESCMSINTERFACE* AddMidiFunction(DESCAC10INTERFACE*& control, const ConfigRecord& record, DescriptorSet& set,
                                 DESCCONFIG& config, uint16_t inPacketSize, uint16_t outPacketSize) {
    // The caller's pointer is set here, so a later function given the same pointer joins this
    // control interface instead of making another.
    if (control == nullptr) {
        control = set.Allocate<DESCAC10INTERFACE>(0, USBIF_MIDI_DUMMY);
        config.AddInterface(control);
        control->AddHeader(set);
    }
    const ChipDescription& chip = set.Chip();
    MidiFunctionRequest request;
    request.inEndpoint = chip.midiInEndpoint;
    request.outEndpoint = chip.midiOutEndpoint;
    request.inPorts = record.MidiInChn;
    // The name lists are views of the record's own storage, so the record must stay unchanged
    // until the function is built.
    request.inNames = record.MidiInName;
    request.outPorts = record.MidiOutChn;
    request.outNames = record.MidiOutName;
    request.inPacketSize = inPacketSize;
    request.outPacketSize = outPacketSize;
    request.productString = set.ProductString();
    DESCMSINTERFACE* midi = config.MidiFunction(request);
    control->AddStreamingInterface(*midi);
    return midi;
}

} // namespace qor::portscribe
