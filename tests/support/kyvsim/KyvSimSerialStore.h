// The words of the simulated serial flash (DataFlash or SPI EEPROM) by word address, as the
// target driver's page routines and the device's own erase see them. Unwritten words read FFFF.
// Two faults: a stuck page ignores every write, a flipped bit reads inverted.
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
