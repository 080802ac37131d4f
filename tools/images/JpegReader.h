// JPEG files through libjpeg: gray, RGB (YCbCr) and CMYK (YCCK), baseline and progressive.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/images/MemoryImage.h"

namespace qor::tools {

// A 32-bit bottom-up image with alpha 0xFF. CMYK samples become red = (255 - C) * (255 - K) / 255
// and so on, the inverted samples of Adobe files taken as such. Null with libjpeg's message on
// malformed data, or when the data ends before the last scan line.
std::unique_ptr<MemoryImage> ReadJpeg(std::span<const uint8_t> file, std::string& error);

} // namespace qor::tools
