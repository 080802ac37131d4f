/*
 * Keeps written words in a sparse map, where a missing entry means erased, and applies the two
 * faults at different ends: stuck pages when changing words, flips when reading them.
 */
#include "tests/support/kyvsim/KyvSimSerialStore.h"

#include <iterator>

namespace qor::kyvsim {

uint16_t KyvSimSerialStore::Read(uint32_t address) const {
    auto it = words_.find(address);
    uint16_t value = it == words_.end() ? 0xFFFF : it->second;
    auto flip = flips_.find(address);
    return flip == flips_.end() ? value : static_cast<uint16_t>(value ^ flip->second);
}

void KyvSimSerialStore::Write(uint32_t address, uint16_t value) {
    if (!Stuck(address))
        words_[address] = value;
}

void KyvSimSerialStore::WriteByte(uint32_t byte, uint8_t value) {
    // Takes the stored word, not Read's, so that a flipped bit isn't written back into the memory.
    // Writing AB to byte 5 of erased memory makes word 2 FFAB.
    const auto it = words_.find(byte / 2);
    const uint16_t word = it == words_.end() ? 0xFFFF : it->second;
    Write(byte / 2, static_cast<uint16_t>(byte % 2 == 0 ? (word & 0x00FF) | value << 8 : (word & 0xFF00) | value));
}

void KyvSimSerialStore::Erase(uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!Stuck(first + i))
            words_.erase(first + i);
    }
}

void KyvSimSerialStore::EraseAll() {
    for (auto it = words_.begin(); it != words_.end();)
        it = Stuck(it->first) ? std::next(it) : words_.erase(it);
}

} // namespace qor::kyvsim
