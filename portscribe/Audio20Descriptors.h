// The descriptors of USB Audio Class 2.0 that the high-speed audio function is made of: the
// clock entities, terminals that name their clock, four-byte feature controls, the shared
// format and the 2.0 streaming and endpoint descriptors.
#pragma once
#include "portscribe/AudioControlEntities.h"
#include "portscribe/AudioInterfaces.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qor::portscribe {

class DESCAC20INTERFACE : public DESCACINTERFACE {
public:
    explicit DESCAC20INTERFACE(uint8_t interfaceString);

    void AddToTotalLength(uint32_t n) override;
    void Describe(TextBuffer& text) const override;

    // The 2.0 header (bcdADC 0x0200, category 9); call once the interface has its number.
    void AddHeader(DescriptorSet& set);

    uint16_t HeaderTotalLength() const { return Header()->Word(6); }
};

class DESCAS20CLOCKSOURCE : public DESCACENTITY {
public:
    static constexpr size_t MaxRates = 8;

    DESCAS20CLOCKSOURCE(DESCCONFIG& config, uint8_t clockString, std::span<const uint32_t> rates);

    const char* TypeName() const override { return "ClockSource"; }
    bool WriteControlMap(TextBuffer& text, uint32_t& words, ControlTableRow& row) const override;
    void Describe(TextBuffer& text) const override;

    const std::vector<uint32_t>& Rates() const { return rates_; }

private:
    std::vector<uint32_t> rates_;
};

// A selector with one input pin, set once its clock source exists.
class DESCAS20CLOCKSELECTOR : public DESCACENTITY {
public:
    explicit DESCAS20CLOCKSELECTOR(DESCCONFIG& config);

    const char* TypeName() const override { return "ClockSelector"; }
    bool WriteControlMap(TextBuffer& text, uint32_t& words, ControlTableRow& row) const override;
    void Describe(TextBuffer& text) const override;

    void ConnectSource(const DESCAS20CLOCKSOURCE& source);
    const DESCAS20CLOCKSOURCE* Source() const { return source_; }

private:
    const DESCAS20CLOCKSOURCE* source_ = nullptr;
};

class DESCAC20INPUTTERMINAL : public DESCACTERMINAL {
public:
    DESCAC20INPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType, uint8_t clockId, uint32_t channels,
                          uint8_t channelNames);

    const char* TypeName() const override { return "TermInput"; }
    uint32_t ChannelConfig() const override;
    uint32_t ChannelCount() const override { return Byte(8); }
    void Describe(TextBuffer& text) const override;
};

class DESCAC20OUTPUTTERMINAL : public DESCACOUTPUTTERMINAL {
public:
    DESCAC20OUTPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType, uint8_t clockId);

    void Describe(TextBuffer& text) const override;
};

class DESCAC20FEATUREUNIT : public DESCFEATUREUNIT {
public:
    static constexpr uint32_t MaxChannels = 47;

    DESCAC20FEATUREUNIT(DESCCONFIG& config, const DESCACENTITY& source, bool outputSide);

    const char* TypeName() const override { return "UnitFeature20"; }
    // Sets the selector's bit in the channel's bitmap and its two (host programmable) bits in
    // the channel's bmaControls.
    void AddControl(uint32_t channel, uint32_t selector) override;
    void Describe(TextBuffer& text) const override;

    uint32_t Controls(uint32_t channel) const;
    uint16_t ControlBitmap(uint32_t channel) const override { return bitmaps_.at(channel); }

private:
    uint32_t channels_;
    std::vector<uint16_t> bitmaps_;
};

class DESCAS20FORMAT : public DESCASFORMAT {
public:
    using DESCASFORMAT::DESCASFORMAT;
};

class DESCAS20FORMAT_I : public DESCAS20FORMAT {
public:
    DESCAS20FORMAT_I(uint32_t bytesPerSample, uint32_t bits);

    uint16_t FormatTag() const override { return 1; }
    void Describe(TextBuffer& text) const override;
};

class DESCAS20INTERFACE : public DESCASINTERFACE {
public:
    // The AS general descriptor; the shared format follows it in byte order.
    class ASDESC : public USBDESC {
    public:
        ASDESC(const DESCAS20INTERFACE& owner, uint8_t terminalLink, uint32_t channels, uint8_t channelNames);

        void AppendHookBytes(ByteBuffer& out) const override;
        size_t DumpHook(TextBuffer& text, int depth) const override;

    private:
        const DESCAS20INTERFACE& owner_;
    };

    DESCAS20INTERFACE(UsbInterfaceType type, const DESCASFORMAT* format);

    void Describe(TextBuffer& text) const override;

    // Call once the interface is in its configuration.
    void AddGeneral(DescriptorSet& set, uint8_t terminalLink, uint32_t channels, uint8_t channelNames);
};

class DESCAS20ENDPOINT : public DESCENDPOINT {
public:
    DESCAS20ENDPOINT(uint8_t address, uint8_t attributes, uint16_t maxPacketSize);

    void Describe(TextBuffer& text) const override;

    // The class-specific endpoint (lock delay 1 ms); call once the endpoint is in its interface.
    void AddGeneral(DescriptorSet& set);
};

class DESCAS20FBENDPOINT : public DESCENDPOINT {
public:
    DESCAS20FBENDPOINT(uint8_t address, uint16_t maxPacketSize);

    void Describe(TextBuffer& text) const override;
};

} // namespace qor::portscribe
