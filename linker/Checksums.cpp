// The CRC table is built once; the checksum areas are applied in command-line order, so a later
// area may cover the word an earlier one wrote (the default area covers the CRC word).
#include "linker/Checksums.h"

#include "linker/LinkLog.h"

#include <array>

namespace qor::kyvbind {

namespace {

// Computes the CRC word and the additive checksum words and stores them in the image.
// WriteChecksums writes the CRC first, so sums over areas that contain it include its final value,
// and then overwrites the last word of each valid area. Crc16Update depends on the table built
// during static initialisation and so must not run from another file's static initialiser.
std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        // Entry 1, for example, goes through 0xA001 and 0xF001 and ends as 0xC0C1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xA001u : crc >> 1;
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

const std::array<uint16_t, 256> CrcTable = MakeTable();

uint32_t UpdateByte(uint32_t crc, uint8_t byte) {
    return (crc >> 8) ^ CrcTable[(crc ^ byte) & 0xFFu];
}

} // namespace

uint16_t Crc16Update(std::span<const uint16_t> words) {
    uint32_t crc = 0xFFFFu;
    for (const uint16_t w : words) {
        crc = UpdateByte(crc, static_cast<uint8_t>(w));
        crc = UpdateByte(crc, static_cast<uint8_t>(w >> 8));
    }
    return static_cast<uint16_t>(~crc);
}

void WriteChecksums(LinkContext& ctx, FlatImage& image) {
    std::vector<ChecksumArea> areas = ctx.options.checksumAreas;
    if (areas.empty())
        areas.push_back({image.start, 0, 0});
    const uint32_t size = image.size;
    if (size >= 2) {
        const uint32_t crcAt = size - 2;
        // The CRC covers the words before its own place; the clamp to 0 keeps the subtraction from
        // wrapping.
        const uint32_t count = crcAt > image.start ? crcAt - image.start : 0;
        image.words[crcAt] = Crc16Update(std::span<const uint16_t>(image.words).subspan(image.start, count));
    }
    for (const ChecksumArea& area : areas) {
        const uint32_t end = area.end == 0 ? size : area.end;
        // Also catches an empty image, where `end` stays 0 and `end - 1` would wrap.
        if (end > size || end == 0 || area.start >= end) {
            LinkError(ctx, "Error: Checksum Area [%04X..%04X] outside Image (%04X)\n", area.start, end, size);
            continue;
        }
        const uint32_t place = end - 1;
        uint32_t sum = 0;
        for (uint32_t i = area.start; i < place; ++i)
            sum += image.words[i];
        // Works modulo 0x10000: words 0x1234 and 0xF000 with a wanted sum of 0 give 0xFDCC.
        const auto word = static_cast<uint16_t>(area.sumResult - sum);
        image.words[place] = word;
        LinkProgress(ctx, "Checksum [%04X..%04X] written to %04X: %04X (summing to %04X)\n", area.start, end - 2, place,
                     word, area.sumResult & 0xFFFFu);
    }
}

} // namespace qor::kyvbind
