// The USB controllers a Portscribe device can be built on: endpoint addresses, packet sizes and
// speed, one row per controller, found by the configuration's chip id.
#pragma once
#include <cstdint>

namespace qor::portscribe {

struct ChipDescription {
    uint32_t id = 0;
    uint8_t deviceType = 0; // 0 slow 16-bit, 1 fast 16-bit, 2 fast 8-bit
    bool highSpeed = false;
    uint8_t ep0Size = 0;
    bool implicitFeedback = false; // the audio IN endpoint serves as feedback
    uint8_t audioInEndpoint = 0;
    uint8_t audioOutEndpoint = 0;
    uint8_t feedbackEndpoint = 0; // 0: none
    uint16_t feedbackPacketSize = 0;
    uint8_t midiInEndpoint = 0;
    uint16_t midiInPacketSize[2] = {}; // full speed, high speed; 0: no MIDI IN at that speed
    uint8_t midiOutEndpoint = 0;
    uint16_t midiOutPacketSize[2] = {};
    uint8_t rpcInEndpoint = 0;
    uint16_t rpcPacketSize[2] = {};
    uint8_t rpcOutEndpoint = 0;
};

// The row of the controller, or null for an id no row has.
const ChipDescription* FindChipRow(uint32_t id);

} // namespace qor::portscribe
