/*
 * Keeps what a detection found and turns device sizes into configuration numbers. Entries are
 * added as ports answer, and their texts then fill the choice menu. The size rules work on powers
 * of two: BitCount rounds a word count up, NandSizeCode rounds a KiB count down.
 */
#include "programmer/DetectedMemoryList.h"

#include "common/Numbers.h"

#include <algorithm>

namespace qor {

void DetectedMemoryList::Add(std::string name, uint32_t base, const FlashDeviceEntry* device) {
    // Sameness goes by catalogue entry, not by base, so the first base found is the one kept.
    if (unique_ && std::any_of(entries_.begin(), entries_.end(),
                               [device](const DetectedMemory& entry) { return entry.device == device; }))
        return;
    entries_.push_back({std::move(name), base, device});
}

std::string DetectedMemoryMenuText(const DetectedMemory& memory) {
    std::string text = memory.name + "[" + HexToStringWidth(memory.base >> 16, 4) + ":" +
                       HexToStringWidth(memory.base & 0xFFFF, 4) + "]: ";
    if (memory.device) {
        if (memory.device->manufacturer)
            text += memory.device->manufacturer->Name();
        text += ":" + memory.device->name;
    }
    return text;
}

namespace {

// The smallest w with 2^w >= words; 1 up to 2 words.
int BitCount(uint64_t words) {
    int w = 1;
    // The bound of 63 keeps the shift within the 64-bit type.
    while (w < 63 && (uint64_t{1} << w) < words)
        ++w;
    return w;
}

} // namespace

int MemorySizeCode(uint64_t words) {
    if (words <= 2)
        return 10;
    return std::clamp(BitCount(words), 10, 26);
}

int NandSizeCode(uint64_t kib) {
    if (kib < 2048)
        return 19;
    int code = 20;
    // 8192 KiB makes 4 units, halved twice: code 22.
    for (uint64_t units = kib / 2048; units > 1; units >>= 1)
        ++code;
    return code;
}

ChipSelectLayout B7x0ChipSelectLayout(uint64_t words, const std::array<const FlashDeviceEntry*, 3>& answered) {
    ChipSelectLayout layout;
    const int w = BitCount(words);
    if (answered[0] || answered[2]) {
        // For 0x400000 words w is 22 and d is 4: configuration 19, with chip select 1 at 0x400000,
        // right behind the first device.
        const int d = std::clamp(w - 18, 0, 6);
        layout.configuration = 3 + 4 * d;
        for (int cs = 0; cs < 3; ++cs)
            if (answered[cs])
                layout.entries.push_back({"WCS0." + std::to_string(cs + 1), (0x40000u * (cs + 1)) << d, answered[cs]});
    } else if (answered[1]) {
        // The same size gives d = 3 here: configuration 14, base 0x400000.
        const int d = std::clamp(w - 19, 0, 7);
        layout.configuration = 2 + 4 * d;
        layout.entries.push_back({"WCS0.2", 0x80000u << d, answered[1]});
    } else {
        layout.configuration = 0;
    }
    return layout;
}

} // namespace qor
