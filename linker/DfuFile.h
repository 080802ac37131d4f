// The DFU file for a device firmware upgrade: the image bytes in fragments of a fixed size,
// each with a small header, then the file header written byte-reversed, then the 16-byte
// suffix of the USB DFU standard with its CRC-32. Read only by the target's DFU tools.
#pragma once
#include "linker/LinkContext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::kyvbind {

// Bytes of a fragment before its payload: word address, payload words, signature, reserved.
inline constexpr uint32_t DfuFragmentHeader = 12;

// The CRC-32 of the DFU suffix: reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, no
// final inversion.
uint32_t DfuCrc32(const uint8_t* bytes, size_t count);

// The whole file. Empty with a fragment size of 12 or less; none when the payload of a
// fragment would not fit the 16-bit fields that carry it.
std::optional<std::string> DfuFileBytes(const uint8_t* bytes, size_t count, const DfuParameters& dfu);

// A fragment size a loader can use: even, above the fragment header, its payload within the
// 16-bit fields that carry it.
bool IsUsableDfuFragmentSize(uint32_t fragmentSize);

// The image words from the start offset to the end as a DFU file, announced in the log and
// held for the end of the link. An unusable fragment size is an error and gives no file.
void WriteDfuImage(LinkContext& ctx, const std::string& path, const std::vector<uint16_t>& words, uint32_t start);

} // namespace qor::kyvbind
