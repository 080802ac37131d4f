// The MIDI streaming function (USB MIDI 1.0): its interface with the MS header, one embedded and
// one external jack per port and direction, and the bulk endpoints that carry the ports.
#pragma once
#include "portscribe/Audio10Descriptors.h"
#include "portscribe/ConfigRecord.h"
#include "portscribe/StandardDescriptors.h"

#include <span>

namespace qor::portscribe {

class DESCMIDIJACK : public USBDESC {
public:
    void Describe(TextBuffer& text) const override;

    uint8_t JackId() const { return Byte(4); }

protected:
    DESCMIDIJACK(uint8_t subtype, uint8_t jackType, uint8_t id);
};

class DESCMIDIINJACK : public DESCMIDIJACK {
public:
    DESCMIDIINJACK(uint8_t jackType, uint8_t id, uint8_t jackString);
};

// An OUT jack with one input pin.
class DESCMIDIOUTJACK : public DESCMIDIJACK {
public:
    DESCMIDIOUTJACK(uint8_t jackType, uint8_t id, uint8_t sourceId, uint8_t sourcePin, uint8_t jackString);

    void Describe(TextBuffer& text) const override;
};

class DESCMSENDPOINT : public DESCENDPOINT {
public:
    static constexpr size_t MaxJacks = 32;

    DESCMSENDPOINT(uint8_t address, uint16_t maxPacketSize);

    void Describe(TextBuffer& text) const override;

    // The class-specific endpoint listing the embedded jacks it carries; call once the endpoint
    // is in its interface.
    void AddJacks(DescriptorSet& set, std::span<const uint8_t> jackIds);

private:
    const USBDESC* general_ = nullptr;
};

struct MidiFunctionRequest {
    uint8_t inEndpoint = 0;
    uint8_t outEndpoint = 0;
    uint32_t inPorts = 0; // device to host
    std::span<const ConfigText> inNames;
    uint32_t outPorts = 0; // host to device
    std::span<const ConfigText> outNames;
    uint16_t inPacketSize = 0;
    uint16_t outPacketSize = 0;
    uint8_t productString = 0;
};

class DESCMSINTERFACE : public DESCINTERFACE {
public:
    static constexpr uint32_t MaxPorts = 16;

    explicit DESCMSINTERFACE(uint8_t interfaceString);

    void AddToTotalLength(uint32_t n) override;
    void Describe(TextBuffer& text) const override;

    // Builds the header, jacks and endpoints; call once the interface is in its configuration.
    void Build(DescriptorSet& set, const MidiFunctionRequest& request);

    uint16_t HeaderTotalLength() const { return header_->Word(5); }

private:
    uint8_t NextJackId() { return ++jackCounter_; }

    USBDESC* header_ = nullptr;
    uint8_t jackCounter_ = 0;
};

// Adds the MIDI function to the configuration. Without a control interface given, a stand-alone
// one is made and handed back; the streaming interface joins its collection.
DESCMSINTERFACE* AddMidiFunction(DESCAC10INTERFACE*& control, const ConfigRecord& record, DescriptorSet& set,
                                 DESCCONFIG& config, uint16_t inPacketSize, uint16_t outPacketSize);

} // namespace qor::portscribe
