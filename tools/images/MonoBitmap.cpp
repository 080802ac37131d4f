/*
 * Packs a 32-bit picture into one-bit rows, the leftmost pixel in the highest bit, and keeps the
 * header, stride and size that describe them. Render resets all three before it tests the picture,
 * so a refused one leaves no trace of the rendering before it. Spans from Row and Bits point into
 * the buffer and last only until the next Render, which may reallocate it.
 */
#include "tools/images/MonoBitmap.h"

#include <algorithm>

#include "tools/images/MemoryImage.h"

namespace qor::tools {

void MonoBitmap::Render(const MemoryImage& image, int threshold, bool inverted) {
    const BitmapInfoHeader& source = *image.getHeader();
    header_ = BitmapInfoHeader{};
    header_.biBitCount = 1;
    header_.biClrUsed = 2;
    header_.biClrImportant = 2;
    size_ = stride_ = 0;
    const auto pixels = image.pixels();
    const int64_t width = source.biWidth;
    // Widened before the negation, as the lowest 32-bit height has no positive counterpart in 32
    // bits.
    const int64_t rows = source.biHeight < 0 ? -int64_t{source.biHeight} : source.biHeight;
    if (source.biBitCount != 32 || source.biCompression != kBitmapRgb || width <= 0 || rows <= 0 ||
        static_cast<uint64_t>(width * rows * 4) > pixels.size())
        return;
    header_.biWidth = source.biWidth;
    header_.biHeight = source.biHeight;
    // Width 32 gives 4 bytes and width 33 gives (33 + 31) / 32 * 4 = 8.
    stride_ = static_cast<size_t>((width + 31) / 32 * 4);
    size_ = stride_ * static_cast<size_t>(rows);
    header_.biSizeImage = static_cast<uint32_t>(size_);
    // The buffer only grows, doubling from 4096 bytes.
    size_t capacity = std::max<size_t>(bits_.size(), 4096);
    // Equality doubles too, so the buffer stays longer than the bits: 4096 bytes of rows get 8192.
    while (capacity <= size_)
        capacity *= 2;
    bits_.assign(capacity, 0);

    // Comparing sums avoids a division: threshold 128 gives 384, so a pixel of 128, 128, 128 stays
    // 0 and 129, 128, 128 becomes 1.
    const int limit = 3 * threshold;
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* in = pixels.data() + y * width * 4;
        uint8_t* out = bits_.data() + y * static_cast<int64_t>(stride_);
        for (int64_t x = 0; x < width; x += 8) {
            uint8_t byte = 0;
            // The second test ends a row whose width is no multiple of 8: at width 10 the second
            // byte gets only bits 0x80 and 0x40.
            for (int64_t bit = 0; bit < 8 && x + bit < width; ++bit) {
                const uint8_t* p = in + (x + bit) * 4;
                if (p[0] + p[1] + p[2] > limit)
                    byte |= static_cast<uint8_t>(0x80 >> bit);
            }
            out[x / 8] = inverted ? static_cast<uint8_t>(~byte) : byte;
        }
    }
}

std::span<const uint8_t> MonoBitmap::Row(int y) const {
    return Bits().subspan(static_cast<size_t>(y) * stride_, stride_);
}

} // namespace qor::tools
