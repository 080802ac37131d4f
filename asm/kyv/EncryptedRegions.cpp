/*
 * Changes the image in place, region after region, so words that lie in two regions are combined
 * with both key streams. Exclusive or undoes itself: the same call repeated restores the image.
 */
#include "asm/kyv/EncryptedRegions.h"

#include <algorithm>
#include <array>

namespace qor {

namespace {

// The key block as its sixteen bytes in memory order: byte 2i is the low byte of word i.
uint8_t KeyByte(const std::array<uint16_t, 8>& block, int index) {
    const uint16_t word = block[size_t(index / 2)];
    return uint8_t(index % 2 == 0 ? word & 0xFF : word >> 8);
}

} // namespace

void EncryptRegions(std::span<uint16_t> image, const AesRegionList& regions, const Key128& key) {
    for (int r = 0; r < regions.Count(); ++r) {
        const AesRegion& region = regions[r];
        const bool byteMode = region.flag != 0;
        const uint32_t blockWords = byteMode ? 4 : 8;
        const uint32_t step = byteMode ? 2 : 1;
        // Compared in 64 bits before narrowing; a region starting at or past the end changes
        // nothing.
        const uint32_t end = std::min<uint64_t>(region.end, image.size());
        std::array<uint16_t, 8> block{};
        for (uint32_t w = region.start; w < end; ++w) {
            if (w == region.start || w % blockWords == 0) {
                // Per full block k grows by 8 in both modes: 4 words times 2, or 8 words times 1.
                const uint32_t k = (w - region.start) * step;
                block = key.EncryptCheckBlock(region.third + (k & region.fourth));
            }
            uint16_t& word = image[w];
            if (byteMode) {
                // The second word of a group (j = 1) takes bytes 4 and 6, the low bytes of key
                // words 2 and 3.
                const int j = int(w & 3);
                word ^= uint16_t(KeyByte(block, 4 * j) | (KeyByte(block, 4 * j + 2) << 8));
            } else {
                word ^= block[w & 7];
            }
        }
    }
}

} // namespace qor
