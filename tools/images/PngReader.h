// PNG files through libpng: every colour type and bit depth, interlaced or not.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/images/MemoryImage.h"

namespace qor::tools {

// A 32-bit bottom-up image with the file's own alpha (tRNS included) or 0xFF; 16-bit samples keep
// their high byte. Null with libpng's message on malformed or truncated data.
std::unique_ptr<MemoryImage> ReadPng(std::span<const uint8_t> file, std::string& error);

} // namespace qor::tools
