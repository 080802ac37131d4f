/*
 * Decodes the first image of a GIF into a 32-bit picture, checking the data before the picture is
 * made. ReadGif walks the header, colour tables and blocks with one shared cursor, which must
 * stand on the code size byte when the compressed data begins. DecodeLzw then pulls codes through
 * GifCodes and collects colour indices in GifIndices. Only a complete set of indices reaches
 * WriteRows, which looks up the colours and undoes interlacing. Failures leave a message in the
 * error string and give null.
 */
#include "tools/images/GifReader.h"

#include <array>
#include <vector>

#include "tools/images/ByteCursor.h"
#include "tools/images/PictureLimits.h"
#include "tools/images/PixelRows.h"

namespace qor::tools {
namespace {

constexpr size_t kMaxCodes = 4096;

// Colour indices in file order, kept up to the picture's pixel count; the picture is made only
// once the data has given them all, so its size is never taken on the file's word alone.
class GifIndices {
public:
    explicit GifIndices(size_t pixels) : pixels_(pixels) {}

    // Indices beyond the pixel count are dropped without an error, so surplus data can't grow the
    // vector.
    void Put(uint8_t index) {
        if (indices_.size() < pixels_) {
            indices_.push_back(index);
        }
    }
    bool Complete() const { return indices_.size() == pixels_; }
    size_t Count() const { return indices_.size(); }
    const std::vector<uint8_t>& Indices() const { return indices_; }

private:
    size_t pixels_;
    std::vector<uint8_t> indices_;
};

// Rows are stored in picture order, which for an interlaced image means the passes starting at
// rows 0, 4, 2 and 1 of the file's order.
void WriteRows(const std::vector<uint8_t>& indices, const std::array<uint32_t, 256>& colours, bool interlaced,
               MemoryImage& image) {
    // WriteRows reads width times height indices without checking, so the caller must have seen
    // Complete() return true.
    const size_t width = static_cast<size_t>(image->biWidth);
    const size_t height = static_cast<size_t>(image->biHeight);
    static constexpr size_t start[] = {0, 4, 2, 1};
    static constexpr size_t step[] = {8, 8, 4, 2};
    size_t pass = 0;
    size_t y = 0;
    for (size_t row = 0; row < height; ++row) {
        const std::span<uint8_t> out = TopDownRow(image.pixels(), width, height, y);
        for (size_t x = 0; x < width; ++x) {
            PutPixel(out, x, colours[indices[row * width + x]]);
        }
        if (!interlaced) {
            ++y;
            continue;
        }
        // With 10 rows the file's order lands on rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        y += step[pass];
        // This is a loop because a low picture can have passes with no rows: at height 2, the
        // starts 4 and 2 are both skipped and row 1 comes next. After the last row y may stay past
        // the end, but the outer loop is then finished.
        while (y >= height && pass < 3) {
            ++pass;
            y = start[pass];
        }
    }
}

// Variable-width codes, least significant bit first, from the image's chain of data sub-blocks.
class GifCodes {
public:
    explicit GifCodes(ByteCursor& cursor) : cursor_(cursor) {}

    // Codes may straddle bytes and sub-blocks, so unused bits and the rest of the block are kept
    // between calls. Widths go up to 12, so at most 11 bits are left before a byte is added and 32
    // bits are ample. An empty sub-block ends the chain and makes the read fail.
    bool Read(unsigned width, unsigned& code) {
        while (bitCount_ < width) {
            if (blockLeft_ == 0) {
                uint8_t length = 0;
                if (!cursor_.ReadU8(length) || length == 0) {
                    return false;
                }
                blockLeft_ = length;
            }
            uint8_t byte = 0;
            if (!cursor_.ReadU8(byte)) {
                return false;
            }
            --blockLeft_;
            bits_ |= uint32_t{byte} << bitCount_;
            bitCount_ += 8;
        }
        // The oldest bits are the lowest: with bytes 0x8C 0x2D and width 3, the first codes are 4,
        // 1 and 6, the last taking two bits from 0x8C and one from 0x2D.
        code = bits_ & ((1u << width) - 1);
        bits_ >>= width;
        bitCount_ -= width;
        return true;
    }

private:
    ByteCursor& cursor_;
    size_t blockLeft_ = 0;
    uint32_t bits_ = 0;
    unsigned bitCount_ = 0;
};

// Strings are stored as a link to a shorter string plus one last character. Codes below clear
// stand for themselves, then come the clear and end codes, and new strings start at clear + 2. For
// a minimum size of 2 that means clear 4, end 5, first new string 6 and a starting width of 3
// bits. Success needs the end code, even when enough pixels have already been read.
bool DecodeLzw(ByteCursor& cursor, unsigned minimumSize, GifIndices& indices, std::string& error) {
    const unsigned clear = 1u << minimumSize;
    const unsigned end = clear + 1;
    std::array<uint16_t, kMaxCodes> prefix{};
    std::array<uint8_t, kMaxCodes> suffix{};
    for (unsigned code = 0; code < clear; ++code) {
        suffix[code] = static_cast<uint8_t>(code);
    }
    std::array<uint8_t, kMaxCodes + 1> stack{};
    unsigned width = minimumSize + 1;
    unsigned next = clear + 2;
    bool havePrevious = false;
    unsigned previous = 0;
    GifCodes codes(cursor);
    for (;;) {
        unsigned code = 0;
        if (!codes.Read(width, code)) {
            return FailWith(error, "GIF image data ends before its end code");
        }
        if (code == end) {
            return true;
        }
        // Old table entries need no wiping, because resetting next puts them out of reach until
        // they are overwritten.
        if (code == clear) {
            width = minimumSize + 1;
            next = clear + 2;
            havePrevious = false;
            continue;
        }
        // The one code that may be used before it is stored is next itself, and it needs a
        // previous string to build on. Once the table is full, next is 4096 and a 12-bit code
        // can't reach it.
        if (code > next || (code == next && !havePrevious)) {
            return FailWith(error, "GIF image data holds an undefined code " + std::to_string(code));
        }
        // Unwind the string onto the stack, last character first. A code equal to `next` is the
        // previous string followed by its own first character.
        size_t depth = 0;
        unsigned walk = code == next ? previous : code;
        // A stored link points to a smaller code, so the walk must end below clear, and a chain is
        // shorter than the table, so the stack can't overflow.
        while (walk >= clear) {
            stack[depth++] = suffix[walk];
            walk = prefix[walk];
        }
        stack[depth++] = static_cast<uint8_t>(walk);
        const uint8_t first = static_cast<uint8_t>(walk);
        for (size_t i = depth; i-- > 0;) {
            indices.Put(stack[i]);
        }
        // With previous string "AB" and code equal to next, the stack gave "AB" and this adds the
        // "A", making "ABA". The entry stored below describes the same string.
        if (code == next) {
            indices.Put(first);
        }
        // The first code after a clear has nothing before it and adds no entry. A full table stays
        // in use unchanged until a clear code arrives.
        if (havePrevious && next < kMaxCodes) {
            prefix[next] = static_cast<uint16_t>(previous);
            suffix[next] = first;
            ++next;
            // The width grows as soon as next no longer fits: at 3 bits, storing entry 7 makes
            // next 8 and the following code is read with 4 bits.
            if (next == 1u << width && width < 12) {
                ++width;
            }
        }
        previous = code;
        havePrevious = true;
    }
}

bool ReadColourTable(ByteCursor& cursor, uint8_t packed, std::array<uint32_t, 256>& colours) {
    // The low three bits give 2 to 256 entries, so the 256-colour array can't be overrun.
    const size_t entries = size_t{2} << (packed & 7);
    for (size_t i = 0; i < entries; ++i) {
        uint8_t red = 0, green = 0, blue = 0;
        if (!cursor.ReadU8(red) || !cursor.ReadU8(green) || !cursor.ReadU8(blue)) {
            return false;
        }
        colours[i] = uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
    }
    return true;
}

// Extensions are a label and a chain of sub-blocks ended by an empty one.
bool SkipExtension(ByteCursor& cursor) {
    uint8_t label = 0, length = 0;
    if (!cursor.ReadU8(label)) {
        return false;
    }
    do {
        // The length is read before the test, so the closing empty block is consumed as well and
        // the cursor ends on the next block.
        if (!cursor.ReadU8(length) || !cursor.Skip(length)) {
            return false;
        }
    } while (length != 0);
    return true;
}

} // namespace

std::unique_ptr<MemoryImage> ReadGif(std::span<const uint8_t> file, std::string& error) {
    ByteCursor cursor(file);
    std::span<const uint8_t> signature;
    uint16_t screenWidth = 0, screenHeight = 0;
    uint8_t packed = 0;
    // The last three signature bytes are read but not compared. The two skipped bytes are the
    // background colour index and the pixel aspect ratio.
    if (!cursor.ReadBytes(6, signature) || signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F' ||
        !cursor.ReadLe16(screenWidth) || !cursor.ReadLe16(screenHeight) || !cursor.ReadU8(packed) || !cursor.Skip(2)) {
        error = "not a GIF file";
        return nullptr;
    }
    if (!CheckPictureSize(screenWidth, screenHeight, error)) {
        return nullptr;
    }
    // Starts all black, so an index beyond the tables that were read still finds a defined colour.
    std::array<uint32_t, 256> colours{};
    if (packed & 0x80 && !ReadColourTable(cursor, packed, colours)) {
        error = "GIF colour table runs past the end of the file";
        return nullptr;
    }
    // Stops just after the image separator 0x2C. Extensions are skipped whole, stray zero bytes
    // are passed over, and other blocks, the trailer among them, are errors.
    for (;;) {
        uint8_t block = 0;
        if (!cursor.ReadU8(block)) {
            error = "GIF file ends before its first image";
            return nullptr;
        }
        if (block == 0x2C) {
            break;
        }
        if (block == 0x21) {
            if (!SkipExtension(cursor)) {
                error = "GIF extension runs past the end of the file";
                return nullptr;
            }
        } else if (block != 0) {
            error = "GIF file has no image before block " + std::to_string(block);
            return nullptr;
        }
    }
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t imagePacked = 0, minimumSize = 0;
    if (!cursor.ReadLe16(left) || !cursor.ReadLe16(top) || !cursor.ReadLe16(width) || !cursor.ReadLe16(height) ||
        !cursor.ReadU8(imagePacked)) {
        error = "GIF image descriptor runs past the end of the file";
        return nullptr;
    }
    if (width != screenWidth || height != screenHeight) {
        error = "GIF image of " + std::to_string(width) + " x " + std::to_string(height) + " does not fill its " +
                std::to_string(screenWidth) + " x " + std::to_string(screenHeight) + " screen";
        return nullptr;
    }
    // A local table overwrites the global one from entry 0. If it is shorter, the global colours
    // above it remain.
    if (imagePacked & 0x80 && !ReadColourTable(cursor, imagePacked, colours)) {
        error = "GIF colour table runs past the end of the file";
        return nullptr;
    }
    // The upper limit of 8 keeps plain codes within a byte and within the colour array.
    if (!cursor.ReadU8(minimumSize) || minimumSize < 2 || minimumSize > 8) {
        error = "GIF image has no valid code size";
        return nullptr;
    }
    GifIndices indices(size_t{width} * height);
    if (!DecodeLzw(cursor, minimumSize, indices, error)) {
        return nullptr;
    }
    if (!indices.Complete()) {
        error = "GIF image data ends after " + std::to_string(indices.Count()) + " of its " + std::to_string(width) +
                " x " + std::to_string(height) + " pixels";
        return nullptr;
    }
    // The picture is allocated here, after the pixel count has been met.
    auto image = std::make_unique<MemoryImage>(MemoryImage::Blank32(width, height));
    WriteRows(indices.Indices(), colours, (imagePacked & 0x40) != 0, *image);
    return image;
}

} // namespace qor::tools
