// The compressed-block container "zFED": a 12-byte header (the magic bytes 'z' 'F' 'E' 'D',
// the uncompressed length and the block's total length, both 32-bit little-endian), a raw
// deflate stream, and one zero byte when that makes the total length even. Compressed Wyx
// programs travel in it inside Kyv code, and the linker writes it for compressed images;
// the chip's firmware unpacks it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qor {

inline constexpr uint32_t MemZipMagic = 0x4445467Au; // "zFED" read little-endian
inline constexpr std::size_t MemZipHeaderSize = 12;

// Compresses data into a new block (deflate level 6, 32 KiB window, raw format). Gives the
// total length of the block, or -1 when the data cannot be compressed into a block (the
// container's 32-bit length fields cannot hold it, or deflate failed); block is then left
// empty. With no block wanted (null) the result is 0 on success.
int64_t MemZipCompress(std::span<const uint8_t> data, std::vector<uint8_t>* block);

// The total length stored in a block's header; 0 when fewer than 12 bytes are given or the
// magic is not "zFED".
uint32_t MemZipTotalLength(std::span<const uint8_t> block);

// Unpacks the block at the start of the given bytes into out. False, with a reason in error
// and out empty, when the header is missing or damaged, the block is longer than the bytes
// given, its lengths contradict the deflate stream, or the stream is invalid.
bool MemZipDecompress(std::span<const uint8_t> block, std::vector<uint8_t>& out, std::string& error);

} // namespace qor
