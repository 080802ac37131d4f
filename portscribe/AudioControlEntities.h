// The entities of an audio control interface that both audio classes share: terminals and
// units, each with its id in the configuration, and the channel questions an entity answers
// for the units and terminals fed by it.
#pragma once
#include "portscribe/DescriptorTableText.h"
#include "portscribe/StandardDescriptors.h"
#include "portscribe/UsbDescriptorNode.h"

#include <cstdint>

namespace qor::portscribe {

// Class-specific audio control subtypes.
enum : uint8_t {
    AudioControlHeader = 0x01,
    AudioInputTerminal = 0x02,
    AudioOutputTerminal = 0x03,
    AudioFeatureUnit = 0x06,
};

// Terminal types.
enum : uint16_t {
    TerminalUsbStreaming = 0x0101,
    TerminalSpeaker = 0x0301,
    TerminalLineConnector = 0x0603,
};

class DESCACENTITY : public USBDESC {
public:
    // Registers the entity with its configuration, which hands out its id.
    DESCACENTITY(DESCCONFIG& config, uint8_t subtype);

    // The fixed name of the entity's kind in the descriptor table's control tables.
    virtual const char* TypeName() const = 0;
    // The channel configuration bitmap and the number of logical channels.
    virtual uint32_t ChannelConfig() const { return 0; }
    virtual uint32_t ChannelCount() const { return 0; }
    // Writes the entity's control map into the descriptor table and fills its control-table
    // row; false for an entity without one (terminals).
    virtual bool WriteControlMap(TextBuffer& text, uint32_t& words, ControlTableRow& row) const;

    uint8_t Subtype() const { return Byte(2); }
    uint8_t EntityId() const { return Byte(3); }
    DESCCONFIG& Config() const { return config_; }

private:
    DESCCONFIG& config_;
};

class DESCACTERMUNIT : public DESCACENTITY {
public:
    using DESCACENTITY::DESCACENTITY;
};

class DESCACTERMINAL : public DESCACTERMUNIT {
public:
    // Adds wTerminalType and bAssocTerminal after the id.
    DESCACTERMINAL(DESCCONFIG& config, uint8_t subtype, uint16_t terminalType);

    uint16_t TerminalType() const { return Word(4); }
    uint8_t AssocTerminal() const { return Byte(6); }
    void SetAssocTerminal(uint8_t id) { SetByte(6, id); }
};

class DESCACOUTPUTTERMINAL : public DESCACTERMINAL {
public:
    DESCACOUTPUTTERMINAL(DESCCONFIG& config, uint16_t terminalType);

    const char* TypeName() const override { return "TermOutput"; }
    // From the entity bSourceID names.
    uint32_t ChannelConfig() const override;
    uint32_t ChannelCount() const override;

    // Takes the entity as the terminal's source (bSourceID).
    void ConnectSource(const DESCACENTITY& source) { SetByte(SourceIdOffset, source.EntityId()); }
    uint8_t SourceId() const { return Byte(SourceIdOffset); }

    static constexpr size_t SourceIdOffset = 7;
};

class DESCFEATUREUNIT : public DESCACTERMUNIT {
public:
    // bSourceID from the source; outputSide tells the host-to-device path's unit from the other.
    DESCFEATUREUNIT(DESCCONFIG& config, const DESCACENTITY& source, bool outputSide);

    // From the entity bSourceID names.
    uint32_t ChannelConfig() const override;
    uint32_t ChannelCount() const override;

    // Sets the control's bit for the channel (0 the master channel); a selector outside the
    // class's range or a channel beyond the unit's count changes nothing.
    virtual void AddControl(uint32_t channel, uint32_t selector) = 0;
    // Bit (s - 1) set when control selector s is present on the channel (0 the master channel).
    virtual uint16_t ControlBitmap(uint32_t channel) const = 0;
    bool WriteControlMap(TextBuffer& text, uint32_t& words, ControlTableRow& row) const override;

    uint8_t SourceId() const { return Byte(4); }
    bool IsOutputSide() const { return outputSide_; }

private:
    bool outputSide_;
};

} // namespace qor::portscribe
