// The words of the simulated serial flash (DataFlash or SPI EEPROM) by word address, and the same
// memory as the device's bytes on the SPI bus: byte 2n is the high byte of word n (a word received
// from the bus has its first byte in the high half). Unwritten words read FFFF. Two faults: a
// stuck page ignores every write, a flipped bit reads inverted.
#pragma once
#include <cstdint>
#include <map>
#include <unordered_map>

namespace qor::kyvsim {

class KyvSimSerialStore {
public:
    uint16_t Read(uint32_t address) const;
    // A write to a stuck page is lost.
    void Write(uint32_t address, uint16_t value);
    void Erase(uint32_t first, uint32_t count);
    uint8_t ReadByte(uint32_t byte) const {
        const uint16_t word = Read(byte / 2);
        return static_cast<uint8_t>(byte % 2 == 0 ? word >> 8 : word);
    }
    void WriteByte(uint32_t byte, uint8_t value);
    void EraseAll();

    // Words [first, first + count) keep their values whatever is written.
    void SetStuck(uint32_t first, uint32_t count) {
        stuckFirst_ = first;
        stuckCount_ = count;
    }
    void Flip(uint32_t address, unsigned bit) { flips_[address] ^= static_cast<uint16_t>(1u << (bit & 15)); }

private:
    bool Stuck(uint32_t address) const { return address - stuckFirst_ < stuckCount_; }

    std::unordered_map<uint32_t, uint16_t> words_;
    std::map<uint32_t, uint16_t> flips_;
    uint32_t stuckFirst_ = 0;
    uint32_t stuckCount_ = 0;
};

} // namespace qor::kyvsim
