// The descriptors of USB Audio Class 1.0 that the full-speed audio function is made of.
#pragma once
#include "portscribe/AudioControlEntities.h"
#include "portscribe/AudioInterfaces.h"

#include <cstdint>
#include <span>

namespace qor::portscribe {

class DESCAC10INTERFACE : public DESCACINTERFACE {
public:
    static constexpr size_t MaxCollection = 9;

    DESCAC10INTERFACE(uint8_t interfaceString, UsbInterfaceType type);

    void AddToTotalLength(uint32_t n) override;
    void Describe(TextBuffer& text) const override;

    // Adds the 1.0 header (bcdADC 0x0100, an empty collection); call once the interface has
    // its number in the configuration.
    void AddHeader(DescriptorSet& set);
    // Lists the streaming interface's number in the header's collection; the new size.
    uint32_t AddStreamingInterface(const DESCINTERFACE& interface);

    uint16_t HeaderTotalLength() const { return Header()->Word(5); }
    uint8_t CollectionSize() const { return Header()->Byte(7); }
};

class DESCAS10FORMAT : public DESCASFORMAT {
public:
    using DESCASFORMAT::DESCASFORMAT;
};

// Type I PCM with discrete sampling frequencies.
class DESCAS10FORMAT_I : public DESCAS10FORMAT {
public:
    static constexpr size_t MaxRates = 10;

    DESCAS10FORMAT_I(uint32_t channels, uint32_t bits, std::span<const uint32_t> rates);

    uint16_t FormatTag() const override { return 1; }

    uint8_t Channels() const { return Byte(4); }
    uint8_t SubframeSize() const { return Byte(5); }
    uint8_t RateCount() const { return Byte(7); }
    uint32_t Rate(size_t index) const;
    // The last listed rate, or 0 without any.
    uint32_t HighestRate() const;
};

class DESCAS10INTERFACE : public DESCASINTERFACE {
public:
    // The AS general descriptor; the interface's format follows it in byte order.
    class ASDESC : public USBDESC {
    public:
        ASDESC(const DESCAS10INTERFACE& owner, uint8_t terminalLink, uint8_t delay);

        void AppendHookBytes(ByteBuffer& out) const override;
        size_t DumpHook(TextBuffer& text, int depth) const override;

    private:
        const DESCAS10INTERFACE& owner_;
    };

    DESCAS10INTERFACE(UsbInterfaceType type, const DESCASFORMAT* format);

    void Describe(TextBuffer& text) const override;

    // Adds the AS general descriptor and counts the format below the interface; call once the
    // interface is in its configuration.
    void AddGeneral(DescriptorSet& set, uint8_t terminalLink, uint8_t delay);
};

class DESCAS10ENDPOINT : public DESCENDPOINT {
public:
    DESCAS10ENDPOINT(uint8_t address, uint8_t attributes, uint16_t maxPacketSize, uint8_t synchAddress);

    void Describe(TextBuffer& text) const override;

    // The class-specific endpoint (EP_GENERAL); call once the endpoint is in its interface.
    void AddGeneral(DescriptorSet& set, uint8_t attributes);
};

class DESCAS10FBENDPOINT : public DESCENDPOINT {
public:
    DESCAS10FBENDPOINT(uint8_t address, uint16_t maxPacketSize);

    void Describe(TextBuffer& text) const override;
};

class DESCAC10INPUTTERMINAL : public DESCACTERMINAL {
public:
    DESCAC10INPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType, uint32_t channels);

    const char* TypeName() const override { return "TermInput"; }
    uint32_t ChannelConfig() const override { return Word(8); }
    uint32_t ChannelCount() const override { return Byte(7); }
    void Describe(TextBuffer& text) const override;
};

class DESCAC10OUTPUTTERMINAL : public DESCACOUTPUTTERMINAL {
public:
    DESCAC10OUTPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType);

    void Describe(TextBuffer& text) const override;
};

class DESCAC10FEATUREUNIT : public DESCFEATUREUNIT {
public:
    static constexpr uint32_t MaxChannels = 47;

    DESCAC10FEATUREUNIT(DESCCONFIG& config, const DESCACENTITY& source, bool outputSide);

    const char* TypeName() const override { return "UnitFeature10"; }
    void AddControl(uint32_t channel, uint32_t selector) override;
    void Describe(TextBuffer& text) const override;

    uint8_t Controls(uint32_t channel) const { return Byte(6 + channel); }
    uint16_t ControlBitmap(uint32_t channel) const override { return Controls(channel); }

private:
    uint32_t channels_;
};

} // namespace qor::portscribe
