// Byte addresses are kept in 64 bits so that words near the top of the 32-bit word space do not
// wrap; the records carry only their low 32 bits, as the format can hold no more.
#include "linker/IntelHex.h"

#include <algorithm>
#include <cstdio>

namespace qor::kyvbind {

namespace {

// Must stay even, so that no record ends in the middle of a word.
constexpr size_t MaxRecordBytes = 128;
constexpr uint64_t BoundaryBytes = 0x10000;

} // namespace

// The checksum makes all bytes of the record add up to 0 modulo 256. Announcing upper address 1
// sums 02h + 04h + 01h = 07h, so F9h closes ":020000040001F9". The outer mask turns 100h into 00h
// when the sum is already a multiple of 256.
void IntelHexWriter::Record(uint8_t type, uint16_t address, const uint8_t* data, size_t count) {
    char pair[3];
    uint32_t sum = static_cast<uint32_t>(count) + (address >> 8) + (address & 0xFFu) + type;
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(count));
    text_ += ':';
    text_ += pair;
    char head[8];
    std::snprintf(head, sizeof head, "%04X%02X", address, type);
    text_ += head;
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", data[i]);
        text_ += pair;
        sum += data[i];
    }
    std::snprintf(pair, sizeof pair, "%02X", (0x100u - (sum & 0xFFu)) & 0xFFu);
    text_ += pair;
    text_ += "\r\n";
}

void IntelHexWriter::WriteIntelHex(uint32_t firstWord, std::span<const uint16_t> words) {
    uint64_t address = uint64_t{firstWord} * 2;
    size_t word = 0;
    uint8_t bytes[MaxRecordBytes];
    while (word < words.size()) {
        // Words from 7FF0h start at byte FFE0h, which leaves room for 32 bytes; the next record
        // then starts at 10000h, after a new extended address record.
        const uint64_t room = BoundaryBytes - address % BoundaryBytes;
        const size_t count = static_cast<size_t>(std::min<uint64_t>({MaxRecordBytes, room, (words.size() - word) * 2}));
        const auto upper = static_cast<uint32_t>((address >> 16) & 0xFFFFu);
        // upper_ starts at 0, so data beginning above address 0 but within the first 64 KB gets no
        // extended record.
        if (address % BoundaryBytes == 0 || upper != upper_) {
            const uint8_t ext[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
            Record(4, 0, ext, 2);
            upper_ = upper;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint16_t w = words[word + i / 2];
            bytes[i] = static_cast<uint8_t>(i % 2 == 0 ? w : w >> 8);
        }
        // The cast drops the upper 16 bits, which the last extended record supplies.
        Record(0, static_cast<uint16_t>(address), bytes, count);
        address += count;
        word += count / 2;
    }
}

void IntelHexWriter::End() {
    text_ += ":00000001FF\r\n";
}

} // namespace qor::kyvbind
