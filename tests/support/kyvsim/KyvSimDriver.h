// The target drivers as the simulated chip runs them: a GO to a routine entry of the image the
// host last loaded at word 0 (signature and compatibility word in place) runs that routine
// natively instead of sweeping the image's words, which are placeholders without device code.
// The parameter block's tag (internal RAM 64) tells which driver the host set up, as the real
// images' start-up code checks it; a wrong tag is refused with the failure answer.
//
// The block driver works on external memory as a NOR flash: programming can only clear bits, a
// word that does not take its value fails at its offset. The DataFlash driver works on a serial
// flash of its own, a separate word store addressed by pages. Routines answer 00 or EE; a test
// can make the next answer another byte or none at all, and put stray bytes before it.
#pragma once
#include "tests/support/kyvsim/KyvSimChip.h"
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

    // The answer of the routine at `entry`, or nothing when `entry` is no routine of a loaded
    // driver image. `text` tells what ran (" driver 11 n=8000 -> 00").
    std::optional<std::vector<uint8_t>> Call(uint16_t entry, std::string& text);

    // The serial flash behind the DataFlash driver, by word address; unwritten words read FFFF.
    uint16_t ReadSerial(uint32_t address) const { return serial_.Read(address); }
    void WriteSerial(uint32_t address, uint16_t value) { serial_.Write(address, value); }
    KyvSimSerialStore& Serial() { return serial_; }

    // The next routine answers `reply` (negative: not at all) after `noise`.
    void SetNextReply(int reply) { nextReply_ = reply; }
    void SetNoise(std::vector<uint8_t> noise) { noise_ = std::move(noise); }
    int Calls() const { return calls_; }

private:
    bool Block(int routine, std::string& text);
    bool DataFlash(int routine, std::string& text);
    uint32_t Count() const;
    void Sum(uint32_t address, uint32_t count, bool serial);

    KyvSimMemory& memory_;
    KyvSimSerialStore serial_;
    int nextReply_ = -2; // -2: the routine's own answer
    std::vector<uint8_t> noise_;
    int calls_ = 0;
};

} // namespace qor::kyvsim
