// GIF files: the first image, with its global or local colour table, plain or interlaced.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/images/MemoryImage.h"

namespace qor::tools {

// A 32-bit bottom-up image the size of the logical screen; GIF pixels carry alpha 0 and
// transparency is not applied. The first image must cover the whole screen, and its data must
// give every pixel. Null with a message on malformed or truncated data.
std::unique_ptr<MemoryImage> ReadGif(std::span<const uint8_t> file, std::string& error);

} // namespace qor::tools
