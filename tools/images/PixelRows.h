// Writing 0xAARRGGBB values into the rows of a 32-bit bottom-up image, the one pixel layout
// every decoder produces (bytes blue, green, red, alpha).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace qor::tools {

// Row `y` counted from the top of the picture, in an image `height` rows high.
inline std::span<uint8_t> TopDownRow(std::span<uint8_t> pixels, size_t width, size_t height, size_t y) {
    return pixels.subspan((height - 1 - y) * width * 4, width * 4);
}

inline void PutPixel(std::span<uint8_t> row, size_t x, uint32_t argb) {
    row[x * 4] = static_cast<uint8_t>(argb);
    row[x * 4 + 1] = static_cast<uint8_t>(argb >> 8);
    row[x * 4 + 2] = static_cast<uint8_t>(argb >> 16);
    row[x * 4 + 3] = static_cast<uint8_t>(argb >> 24);
}

} // namespace qor::tools
