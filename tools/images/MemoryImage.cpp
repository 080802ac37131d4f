/*
 * Keeps a picture in a single allocation and finds its parts by offsets computed from the header
 * at its start. Copying builds a second block through the main constructor, while moving hands the
 * block over. The glyph width is the exception: images hold a pointer to an int stored elsewhere,
 * so a copy and its original read and change the same width.
 */
#include "tools/images/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace qor::tools {

// A one-bit picture of 8 x 8 pixels with 2 palette entries and biSizeImage 32 takes 40 + 8 + 32 =
// 80 bytes.
MemoryImage::MemoryImage(const BitmapInfoHeader& header, std::span<const uint8_t> palette,
                         std::span<const uint8_t> pixels)
    : blockSize_(sizeof(BitmapInfoHeader) + size_t{header.biClrUsed} * 4 + header.biSizeImage) {
    block_.reset(static_cast<uint8_t*>(std::calloc(blockSize_, 1)));
    if (!block_) {
        throw std::bad_alloc();
    }
    std::memcpy(block_.get(), &header, sizeof header);
    // PaletteBytes reads biClrUsed from the block, so the header must already have been copied
    // there.
    const size_t paletteBytes = PaletteBytes();
    // Both copies are cut to the room the header gives, so a longer span cannot write past its
    // part.
    std::copy_n(palette.begin(), std::min(palette.size(), paletteBytes), block_.get() + sizeof header);
    std::copy_n(pixels.begin(), std::min<size_t>(pixels.size(), header.biSizeImage),
                block_.get() + sizeof header + paletteBytes);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : MemoryImage(*other.getHeader(), other.palette(), std::as_const(other).pixels()) {
    filename_ = other.filename_;
    imported_ = other.imported_;
    glyphChar_ = other.glyphChar_;
    glyphWidth_ = other.glyphWidth_;
    glyphAscent_ = other.glyphAscent_;
}

MemoryImage& MemoryImage::operator=(const MemoryImage& other) {
    if (this != &other) {
        // The copy is made before anything here changes, so a failed allocation leaves this image
        // as it was.
        MemoryImage copy(other);
        block_ = std::move(copy.block_);
        blockSize_ = copy.blockSize_;
        filename_ = std::move(copy.filename_);
        imported_ = copy.imported_;
        glyphChar_ = copy.glyphChar_;
        glyphWidth_ = copy.glyphWidth_;
        glyphAscent_ = copy.glyphAscent_;
    }
    return *this;
}

// The size goes to 0 along with the pointer, so block() of the image moved from is an empty span.
MemoryImage::MemoryImage(MemoryImage&& other) noexcept
    : block_(std::move(other.block_)), blockSize_(std::exchange(other.blockSize_, 0)),
      filename_(std::move(other.filename_)), imported_(other.imported_), glyphChar_(other.glyphChar_),
      glyphWidth_(other.glyphWidth_), glyphAscent_(other.glyphAscent_) {}

MemoryImage MemoryImage::Blank32(int32_t width, int32_t height) {
    BitmapInfoHeader header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 32;
    // The product is formed in 64 bits because it can exceed int before it is stored: 30000 x
    // 20000 x 4 is 2400000000, which fits only the unsigned field.
    header.biSizeImage = static_cast<uint32_t>(int64_t{width} * height * 4);
    return MemoryImage(header);
}

std::span<const uint8_t> MemoryImage::palette() const {
    return block().subspan(sizeof(BitmapInfoHeader), PaletteBytes());
}

std::span<const uint8_t> MemoryImage::pixels() const {
    return block().subspan(sizeof(BitmapInfoHeader) + PaletteBytes());
}

std::span<uint8_t> MemoryImage::pixels() {
    return std::span<uint8_t>(block_.get(), blockSize_).subspan(sizeof(BitmapInfoHeader) + PaletteBytes());
}

// The pointer is kept, not the value, so the int must outlive every use of the width through this
// image or its copies.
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
