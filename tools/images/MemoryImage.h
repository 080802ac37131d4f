// A picture of the image importer held as one block: the 40-byte bitmap header, its palette and
// its pixel rows, together with the file it came from and the attributes that make it a glyph of
// a font. Load turns BMP, PNG, JPEG and GIF files into 32-bit bottom-up images whose pixels are
// 0xAARRGGBB values (bytes blue, green, red, alpha in memory).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tools/images/BitmapInfoHeader.h"

namespace qor::tools {

class MemoryImage {
public:
    // One block of 40 + 4 * biClrUsed + biSizeImage bytes: the header, then the palette entries
    // (4 bytes each, blue, green, red, reserved) and the pixels copied from the spans; what the
    // spans do not cover stays zero.
    explicit MemoryImage(const BitmapInfoHeader& header, std::span<const uint8_t> palette = {},
                         std::span<const uint8_t> pixels = {});
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage& other);
    // Takes the block over without copying it (a decoder's new picture is its whole size); the
    // image moved from holds no block and may only be destroyed or assigned to.
    MemoryImage(MemoryImage&& other) noexcept;
    virtual ~MemoryImage() = default;

    // A 32-bit bottom-up image without palette, all pixels zero; the size must already have passed
    // CheckPictureSize.
    static MemoryImage Blank32(int32_t width, int32_t height);

    // Reads the picture file; the format is chosen by the extension alone (.bmp, .jpg, .png,
    // .gif, in any case). Null with a message naming the file when it cannot be read or decoded.
    static std::unique_ptr<MemoryImage> Load(const std::string& path, std::string& error);
    // The same for a file's contents already in memory; `path` names the format and the image.
    static std::unique_ptr<MemoryImage> Decode(const std::string& path, std::span<const uint8_t> contents,
                                               std::string& error);

    const BitmapInfoHeader* getHeader() const { return reinterpret_cast<const BitmapInfoHeader*>(block_.get()); }
    const BitmapInfoHeader* operator->() const { return getHeader(); }
    std::span<const uint8_t> block() const { return {block_.get(), blockSize_}; }
    std::span<const uint8_t> palette() const;
    std::span<const uint8_t> pixels() const;
    std::span<uint8_t> pixels();

    // Empty when the image has no file name.
    const std::string& getFilename() const { return filename_; }
    void setFilename(std::string_view name) { filename_ = name; }

    void setGlyph(char glyph, int* width, int ascent);
    char getGlyphChar() const { return glyphChar_; }
    int getGlyphAscent() const { return glyphAscent_; }
    void setGlyphAscent(int ascent) { glyphAscent_ = ascent; }
    // The width lives in the importer's glyph table; an image that is no glyph has width 0 and
    // ignores a new one.
    int getGlyphWidth() const { return glyphWidth_ ? *glyphWidth_ : 0; }
    void setGlyphWidth(int width) const;

    bool isImported() const { return imported_; }
    void setImported(bool imported) { imported_ = imported; }

private:
    size_t PaletteBytes() const { return size_t{getHeader()->biClrUsed} * 4; }

    struct FreeBlock {
        void operator()(uint8_t* block) const { std::free(block); }
    };
    // From calloc: a large picture's zero pixels cost no writes until they are decoded.
    std::unique_ptr<uint8_t[], FreeBlock> block_;
    size_t blockSize_ = 0;
    std::string filename_;
    bool imported_ = false;
    char glyphChar_ = 0;
    int* glyphWidth_ = nullptr;
    int glyphAscent_ = 0;
};

} // namespace qor::tools
