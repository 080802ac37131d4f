// The hardware breakpoint slots (I/O 0xC0-0xC3 hold the low 16 bits of each slot's address,
// 0xC4 the bits 16 to 18 of all four, 0xA9 the enable mask) and the stops planted in the
// QORCxxx instruction cache: the line holding the stop is written into the cache's data memory
// with the trap word in it, and the last way's tag word claims the line, so the core executes
// the trap without the flash being touched.
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"

#include <array>

namespace qor {
namespace {

constexpr uint8_t SlotAddressIo = 0xC0;
constexpr uint8_t SlotHighBitsIo = 0xC4;
constexpr uint8_t SlotEnableIo = 0xA9;
// The cache's data memory: bank 0x08E9, 0x2000 words.
constexpr uint32_t CacheDataBase = 0x08E9u << 16;
constexpr uint32_t CacheDataWords = 0x2000;
// Bits 3 to 8 of a tag word name the 8K-word block (address bits 13 to 18) the line holds.
constexpr uint16_t TagBlockMask = 0x1F8;

} // namespace

bool TargetAccess::SetHardwareBreakpoint(int slot, uint32_t address) {
    if (slot < 0 || slot >= HardwareSlots || address > MaxHardwareAddress)
        return false;
    slots_[static_cast<size_t>(slot)] = address;
    if (Halted())
        WriteHardwareRegisters();
    return false;
}

void TargetAccess::WriteHardwareRegisters() {
    uint16_t enable = 0, highBits = 0;
    for (int k = 0; k < HardwareSlots; ++k) {
        const uint32_t address = slots_[static_cast<size_t>(k)];
        if (address == 0)
            continue;
        link_.WriteIo(static_cast<uint8_t>(SlotAddressIo + k), static_cast<uint16_t>(address));
        enable = static_cast<uint16_t>(enable | (0x11u << k));
        highBits = static_cast<uint16_t>(highBits | (((address >> 16) & 7u) << (3 * k)));
    }
    link_.WriteIo(SlotHighBitsIo, highBits);
    link_.WriteIo(SlotEnableIo, enable);
}

uint16_t TargetAccess::ImageWord(uint32_t address) const {
    return image_ ? image_->WordAt(address) : ProgramImage::OutOfRangeWord;
}

bool TargetAccess::SetCacheBreakpoint(uint32_t address) {
    const uint32_t line = address & ~(monitor::CacheLineWords - 1);
    std::array<uint16_t, monitor::CacheLineWords> words{};
    for (uint32_t i = 0; i < monitor::CacheLineWords; ++i)
        words[i] = ImageWord(line + i);
    words[address - line] = TargetBreakpoint::TrapWord;
    if (!link_.WriteMemory(CacheDataBase + line % CacheDataWords, static_cast<int>(words.size()), words.data(), true))
        return false;
    const CacheLineBook& cache = link_.Session().cache;
    const int ways = cache.Ways();
    if (ways <= 0)
        return false;
    const uint32_t cacheLine = (address / monitor::CacheLineWords) % monitor::CacheLines;
    for (int way = 0; way < ways; ++way) {
        uint16_t word = cache.Tag(way);
        // The other ways stay invalid; the last one holds the line.
        if (way == ways - 1)
            word = static_cast<uint16_t>((word & ~TagBlockMask) | (((line >> 13) & 0x3F) << 3));
        if (!link_.Commands().WriteXtMem(cache.TagAddress(cacheLine, way), word))
            return false;
    }
    return true;
}

void TargetAccess::RestoreCacheTags(uint32_t address) {
    const CacheLineBook& cache = link_.Session().cache;
    const uint32_t cacheLine = (address / monitor::CacheLineWords) % monitor::CacheLines;
    for (int way = 0; way < cache.Ways(); ++way)
        link_.Commands().WriteXtMem(cache.TagAddress(cacheLine, way), cache.Tag(way));
}

} // namespace qor
