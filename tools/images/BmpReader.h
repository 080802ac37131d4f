// BMP files: 1, 4, 8, 24 and 32 bits per pixel, uncompressed or run-length coded (RLE4, RLE8).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/images/MemoryImage.h"

namespace qor::tools {

// A 32-bit uncompressed file keeps its own header (height sign, resolution) and its stored fourth
// byte per pixel; everything else becomes a 32-bit bottom-up image with alpha 0xFF, except the
// clear bits of a 1-bit picture, which are transparent black. Null with a message on malformed
// or unsupported data.
std::unique_ptr<MemoryImage> ReadBmp(std::span<const uint8_t> file, std::string& error);

} // namespace qor::tools
