#include "tools/images/MemoryImage.h"

#include <algorithm>
#include <cstring>

namespace qor::tools {

MemoryImage::MemoryImage(const BitmapInfoHeader& header, std::span<const uint8_t> palette,
                         std::span<const uint8_t> pixels)
    : block_(sizeof(BitmapInfoHeader) + size_t{header.biClrUsed} * 4 + header.biSizeImage) {
    std::memcpy(block_.data(), &header, sizeof header);
    const size_t paletteBytes = PaletteBytes();
    std::copy_n(palette.begin(), std::min(palette.size(), paletteBytes), block_.begin() + sizeof header);
    std::copy_n(pixels.begin(), std::min<size_t>(pixels.size(), header.biSizeImage),
                block_.begin() + sizeof header + paletteBytes);
}

MemoryImage MemoryImage::Blank32(int32_t width, int32_t height) {
    BitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 32;
    header.biSizeImage = static_cast<uint32_t>(int64_t{width} * height * 4);
    return MemoryImage(header);
}

std::span<const uint8_t> MemoryImage::palette() const {
    return std::span<const uint8_t>(block_).subspan(sizeof(BitmapInfoHeader), PaletteBytes());
}

std::span<const uint8_t> MemoryImage::pixels() const {
    return std::span<const uint8_t>(block_).subspan(sizeof(BitmapInfoHeader) + PaletteBytes());
}

std::span<uint8_t> MemoryImage::pixels() {
    return std::span<uint8_t>(block_).subspan(sizeof(BitmapInfoHeader) + PaletteBytes());
}

void MemoryImage::setGlyph(char glyph, int* width, int ascent) {
    glyphChar_ = glyph;
    glyphWidth_ = width;
    glyphAscent_ = ascent;
}

void MemoryImage::setGlyphWidth(int width) const {
    if (glyphWidth_) {
        *glyphWidth_ = width;
    }
}

} // namespace qor::tools
