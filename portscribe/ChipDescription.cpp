/*
 * Builds a constant table of six controller rows at compile time and looks rows up by id.
 * Controller fills in the values the rows share and derives the speed and feedback dependent ones
 * from its arguments; FindChipRow scans the finished table.
 */
#include "portscribe/ChipDescription.h"

#include <array>

namespace qor::portscribe {
namespace {

// The controllers share their endpoint map and differ in speed and feedback.
constexpr ChipDescription Controller(uint32_t id, bool highSpeed, bool implicitFeedback, uint8_t feedbackEndpoint) {
    ChipDescription chip;
    chip.id = id;
    chip.deviceType = 2;
    chip.highSpeed = highSpeed;
    chip.ep0Size = 64;
    chip.implicitFeedback = implicitFeedback;
    chip.audioInEndpoint = 0x81;
    chip.audioOutEndpoint = 0x02;
    chip.feedbackEndpoint = feedbackEndpoint;
    // The size follows the endpoint: 0x82 gives 4 and 0 gives 0, so a row without a feedback
    // endpoint carries no packet size either.
    chip.feedbackPacketSize = feedbackEndpoint != 0 ? 4 : 0;
    chip.midiInEndpoint = 0x83;
    chip.midiInPacketSize[0] = 64;
    chip.midiInPacketSize[1] = highSpeed ? 512 : 0;
    chip.midiOutEndpoint = 0x03;
    chip.midiOutPacketSize[0] = 64;
    chip.midiOutPacketSize[1] = highSpeed ? 512 : 0;
    chip.rpcInEndpoint = 0x84;
    chip.rpcPacketSize[0] = 64;
    chip.rpcPacketSize[1] = 512;
    chip.rpcOutEndpoint = 0x04;
    return chip;
}

constexpr std::array Controllers = {
    Controller(0xCA00, false, false, 0x82), Controller(0xCA01, true, false, 0x82), Controller(0xCA02, false, false, 0),
    Controller(0xCA03, true, false, 0),     Controller(0xCA04, false, true, 0),    Controller(0xCA05, true, true, 0),
};

} // namespace

const ChipDescription* FindChipRow(uint32_t id) {
    for (const ChipDescription& chip : Controllers) {
        if (chip.id == id)
            return &chip;
    }
    return nullptr;
}

} // namespace qor::portscribe
