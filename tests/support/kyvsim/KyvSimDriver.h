// The target drivers the host loads at word 0 (signature and compatibility word in place), as the
// simulated chip meets them. A GO to a routine entry of such an image is a driver call: the core
// runs the routine's code like any program the host starts (the routine checks the parameter
// block's tag itself, reports through the monitor's send routine and returns to the monitor), and
// the call is named in the transcript (" driver 11 a=8000 n=8000"). A test can make the next
// call's answer another byte or none at all, and put stray bytes before it, as a line or a
// driver gone wrong would. The serial flash behind the SPI controller lives here too, so that a
// test can set and read its words.
#pragma once
#include "tests/support/kyvsim/KyvSimAnswerShape.h"
#include "tests/support/kyvsim/KyvSimMemory.h"
#include "tests/support/kyvsim/KyvSimSerialStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::kyvsim {

class KyvSimDriver {
public:
    explicit KyvSimDriver(KyvSimMemory& memory) : memory_(memory) {}

    // The routine number whose entry `entry` is in the loaded image, or nothing.
    std::optional<int> RoutineAt(uint16_t entry) const;
    // What a call of the routine at `entry` is named in the transcript (empty: no driver call).
    std::string Describe(uint16_t entry) const;

    // The serial flash on the SPI controller, by word address; unwritten words read FFFF.
    uint16_t ReadSerial(uint32_t address) const { return serial_.Read(address); }
    void WriteSerial(uint32_t address, uint16_t value) { serial_.Write(address, value); }
    KyvSimSerialStore& Serial() { return serial_; }

    // The next routine answers `reply` (negative: not at all) after `noise`.
    void SetNextReply(int reply) { shape_.reply = reply; }
    void SetNoise(std::vector<uint8_t> noise) { shape_.noise = std::move(noise); }
    // What the next call's answer is to look like; the shape is used once.
    KyvSimAnswerShape TakeAnswerShape();
    int Calls() const { return calls_; }

private:
    KyvSimMemory& memory_;
    KyvSimSerialStore serial_;
    KyvSimAnswerShape shape_;
    int calls_ = 0;
};

} // namespace qor::kyvsim
