// The image's protection: a CRC-16 word before the end and additive checksum words that make
// chosen areas add up to chosen values. The boot code checks both before it starts the image.
#pragma once
#include "linker/LinkContext.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qor::kyvbind {

// CRC-16/USB (reflected polynomial 0xA001, initial 0xFFFF, result inverted) over the
// little-endian bytes of the words.
uint16_t Crc16Update(std::span<const uint16_t> words);

// The CRC word at size - 2 and the checksum areas (the default area when -C gave none).
void WriteChecksums(LinkContext& ctx, FlatImage& image);

} // namespace qor::kyvbind
