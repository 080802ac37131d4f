// The one-bit rendering of a picture that the image preview shows and the bitmap table writer
// reads: a bit is 1 where blue + green + red > 3 x threshold. Rows keep the picture's order and
// height sign; each row is padded to a multiple of 4 bytes.
//
// The buffer is zeroed for every rendering, so rendering a picture twice gives the same bytes:
// the unused low bits of a row's last written byte are 0 (1 when inverted, as the whole byte is
// complemented), and the row padding after it is always 0.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "tools/images/BitmapInfoHeader.h"

namespace qor::tools {

class MemoryImage;

class MonoBitmap {
public:
    // Renders a 32-bit picture; any other picture gives an empty rendering (width and height 0).
    void Render(const MemoryImage& image, int threshold, bool inverted);

    const BitmapInfoHeader& Header() const { return header_; }
    // Palette entries 0 black and 1 white, 4 bytes each (blue, green, red, reserved).
    static constexpr uint8_t Palette[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    int Width() const { return header_.biWidth; }
    int Rows() const { return header_.biHeight < 0 ? -header_.biHeight : header_.biHeight; }
    size_t Stride() const { return stride_; }
    // Row `y` as stored (memory order), Stride() bytes.
    std::span<const uint8_t> Row(int y) const;
    std::span<const uint8_t> Bits() const { return {bits_.data(), size_}; }
    size_t Capacity() const { return bits_.size(); }

private:
    BitmapInfoHeader header_;
    std::vector<uint8_t> bits_;
    size_t size_ = 0;
    size_t stride_ = 0;
};

} // namespace qor::tools
