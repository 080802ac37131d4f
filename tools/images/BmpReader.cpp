/*
 * Decodes a BMP held in memory into a MemoryImage. ReadLayout checks the headers and leaves the
 * sizes, the palette and a view of the pixel bytes in a BmpLayout, on which the row conversion
 * relies. From there 32-bit pictures are taken over as stored, other uncompressed ones go through
 * ConvertRows, and run-length coded ones pass DecodeRleRows twice, first to check the codes and
 * then to write the pixels. Failures put a message in the caller's string and end in a null
 * result.
 */
#include "tools/images/BmpReader.h"

#include <array>
#include <cstdlib>

#include "tools/images/ByteCursor.h"
#include "tools/images/PictureLimits.h"
#include "tools/images/PixelRows.h"

namespace qor::tools {
namespace {

constexpr size_t kFileHeaderBytes = 14;

// Filled by ReadLayout; the fields hold checked values only after it has returned true.
struct BmpLayout {
    BitmapInfoHeader header;
    size_t width = 0;
    size_t height = 0;
    bool topDown = false;
    size_t rowBytes = 0;
    // Palette entries as 0x00RRGGBB; indices past the file's palette stay 0 (black).
    std::array<uint32_t, 256> palette{};
    // A view into the caller's file bytes, not a copy, so those must outlive the layout.
    std::span<const uint8_t> data;
};

bool ReadInfoHeader(ByteCursor& cursor, BitmapInfoHeader& h, std::string& error) {
    uint32_t width = 0, height = 0, xPels = 0, yPels = 0;
    // The calls follow the field order of the file and stop at the first one that runs out of
    // bytes.
    if (!cursor.ReadLe32(h.biSize) || !cursor.ReadLe32(width) || !cursor.ReadLe32(height) ||
        !cursor.ReadLe16(h.biPlanes) || !cursor.ReadLe16(h.biBitCount) || !cursor.ReadLe32(h.biCompression) ||
        !cursor.ReadLe32(h.biSizeImage) || !cursor.ReadLe32(xPels) || !cursor.ReadLe32(yPels) ||
        !cursor.ReadLe32(h.biClrUsed) || !cursor.ReadLe32(h.biClrImportant)) {
        return FailWith(error, "BMP header is truncated");
    }
    h.biWidth = static_cast<int32_t>(width);
    h.biHeight = static_cast<int32_t>(height);
    h.biXPelsPerMeter = static_cast<int32_t>(xPels);
    h.biYPelsPerMeter = static_cast<int32_t>(yPels);
    return true;
}

// RLE4 passes only with 4 bits and RLE8 only with 8, which lets DecodeRleRow tell the packing from
// the compression value alone.
bool SupportedFormat(const BitmapInfoHeader& h) {
    switch (h.biBitCount) {
    case 1:
    case 24:
    case 32:
        return h.biCompression == kBitmapRgb;
    case 4:
        return h.biCompression == kBitmapRgb || h.biCompression == kBitmapRle4;
    case 8:
        return h.biCompression == kBitmapRgb || h.biCompression == kBitmapRle8;
    default:
        return false;
    }
}

bool ReadLayout(std::span<const uint8_t> file, BmpLayout& bmp, std::string& error) {
    ByteCursor cursor(file);
    uint16_t magic = 0;
    uint32_t offBits = 0;
    // The bytes B and M read as a little-endian word give 0x4D42. The 8 skipped bytes lie between
    // them and the pixel position.
    if (!cursor.ReadLe16(magic) || magic != ('B' | 'M' << 8) || !cursor.Skip(8) || !cursor.ReadLe32(offBits)) {
        return FailWith(error, "not a BMP file");
    }
    BitmapInfoHeader& h = bmp.header;
    if (!ReadInfoHeader(cursor, h, error)) {
        return false;
    }
    // Headers longer than 40 bytes (V2 to V5) begin with the same 40; other sizes (the 12-byte
    // OS/2 header among them) lay their fields out differently.
    if (h.biSize != 40 && h.biSize != 52 && h.biSize != 56 && h.biSize != 108 && h.biSize != 124) {
        return FailWith(error, "BMP header of " + std::to_string(h.biSize) + " bytes is not supported");
    }
    if (h.biPlanes != 1) {
        return FailWith(error, "BMP has " + std::to_string(h.biPlanes) + " planes");
    }
    if (!SupportedFormat(h)) {
        return FailWith(error, "BMP with " + std::to_string(h.biBitCount) + " bits per pixel and compression " +
                                   std::to_string(h.biCompression) + " is not supported");
    }
    // Widened first, because the magnitude of the smallest int32_t does not fit in 32 signed bits.
    const int64_t height = std::llabs(int64_t{h.biHeight});
    if (!CheckPictureSize(h.biWidth, height, error)) {
        return false;
    }
    bmp.width = static_cast<size_t>(h.biWidth);
    bmp.height = static_cast<size_t>(height);
    bmp.topDown = h.biHeight < 0;
    // DecodeRleRows fills rows from the bottom only and never looks at topDown.
    if (bmp.topDown && h.biCompression != kBitmapRgb) {
        return FailWith(error, "run-length coded BMP cannot be stored top-down");
    }
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits need 15 bytes and take (120 + 31)
    // / 32 * 4 = 16.
    bmp.rowBytes = (bmp.width * h.biBitCount + 31) / 32 * 4;
    const size_t rowsBytes = bmp.rowBytes * bmp.height;
    if (h.biSizeImage == 0) {
        if (h.biCompression != kBitmapRgb) {
            return FailWith(error, "run-length coded BMP gives no data size");
        }
        // Uncompressed files may leave the size at 0; the computed one then gives the pixel read
        // below its length.
        h.biSizeImage = static_cast<uint32_t>(rowsBytes);
    } else if (h.biCompression == kBitmapRgb && h.biSizeImage < rowsBytes) {
        return FailWith(error, "BMP data size " + std::to_string(h.biSizeImage) + " is too small for " +
                                   std::to_string(bmp.height) + " rows of " + std::to_string(bmp.rowBytes) + " bytes");
    }
    size_t colours = h.biClrUsed;
    // Zero stands for a full palette, such as 16 colours at 4 bits.
    if (colours == 0 && h.biBitCount <= 8) {
        colours = size_t{1} << h.biBitCount;
    }
    colours = std::min<size_t>(colours, 256);
    h.biClrUsed = static_cast<uint32_t>(colours);
    // Counting from the start of the file also passes the extra fields of the longer headers, so
    // the palette is read from the right place.
    if (!cursor.Seek(kFileHeaderBytes + h.biSize)) {
        return FailWith(error, "BMP header is truncated");
    }
    for (size_t i = 0; i < colours; ++i) {
        uint32_t entry = 0;
        if (!cursor.ReadLe32(entry)) {
            return FailWith(error, "BMP palette runs past the end of the file");
        }
        // Entries are stored blue, green, red and a fourth byte, which the mask drops.
        bmp.palette[i] = entry & 0xFFFFFF;
    }
    // A 40-byte header is followed directly by the palette and the pixels; the longer headers
    // leave the pixel position to the file header.
    if (h.biSize != 40 && !cursor.Seek(offBits)) {
        return FailWith(error, "BMP pixel data starts past the end of the file");
    }
    if (!cursor.ReadBytes(h.biSizeImage, bmp.data)) {
        return FailWith(error, "BMP pixel data runs past the end of the file");
    }
    return true;
}

// Has no case for 32 bits because ReadBmp returns such pictures before any row is converted.
void ConvertRow(const BmpLayout& bmp, std::span<const uint8_t> source, std::span<uint8_t> row) {
    constexpr uint32_t opaque = 0xFF000000;
    for (size_t x = 0; x < bmp.width; ++x) {
        uint32_t pixel = 0;
        switch (bmp.header.biBitCount) {
        case 1:
            // The leftmost pixel sits in the top bit: x = 10 is byte 1 shifted right by 5. A clear
            // bit ignores palette entry 0.
            pixel = source[x / 8] >> (7 - x % 8) & 1 ? opaque | bmp.palette[1] : 0;
            break;
        case 4:
            pixel = opaque | bmp.palette[x % 2 ? source[x / 2] & 0x0F : source[x / 2] >> 4];
            break;
        case 8:
            pixel = opaque | bmp.palette[source[x]];
            break;
        case 24:
            pixel = opaque | uint32_t{source[x * 3 + 2]} << 16 | uint32_t{source[x * 3 + 1]} << 8 | source[x * 3];
            break;
        }
        PutPixel(row, x, pixel);
    }
}

// One run-length coded row; false with a message when the codes are malformed or run out. An
// empty row only walks the codes. `endOfBitmap` is set when the row was closed by the
// end-of-bitmap code.
bool DecodeRleRow(const BmpLayout& bmp, ByteCursor& cursor, std::span<uint8_t> row, bool& endOfBitmap,
                  std::string& error) {
    const bool rle4 = bmp.header.biCompression == kBitmapRle4;
    size_t x = 0;
    // Pixels past the width are counted but not stored, so an overlong run cannot write outside
    // the row.
    auto put = [&](uint8_t index) {
        if (x < bmp.width && !row.empty()) {
            PutPixel(row, x, 0xFF000000 | bmp.palette[index]);
        }
        ++x;
    };
    for (;;) {
        uint8_t count = 0, value = 0;
        if (!cursor.ReadU8(count) || !cursor.ReadU8(value)) {
            return FailWith(error, "BMP run-length data ends inside a row");
        }
        if (count > 0) {
            // In RLE4 the two halves of the byte alternate, high half first: count 5 with value
            // 0x12 gives 1, 2, 1, 2, 1.
            for (size_t i = 0; i < count; ++i) {
                put(rle4 ? (i % 2 ? value & 0x0F : value >> 4) : value);
            }
            continue;
        }
        if (value == 0) {
            return true;
        }
        if (value == 1) {
            endOfBitmap = true;
            return true;
        }
        if (value == 2) {
            return FailWith(error, "BMP run-length delta codes are not supported");
        }
        // Values from 3 up announce that many literal pixels, padded to an even number of bytes: 5
        // RLE4 pixels take 3 bytes and one skipped byte.
        const size_t bytes = rle4 ? (value + 1u) / 2 : value;
        std::span<const uint8_t> run;
        if (!cursor.ReadBytes(bytes, run) || !cursor.Skip(bytes % 2)) {
            return FailWith(error, "BMP run-length data runs past the end of the file");
        }
        for (size_t i = 0; i < value; ++i) {
            put(rle4 ? (i % 2 ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]);
        }
    }
}

void ConvertRows(const BmpLayout& bmp, std::span<uint8_t> pixels) {
    const size_t rowOut = bmp.width * 4;
    for (size_t y = 0; y < bmp.height; ++y) {
        // File rows run bottom-up unless the height is negative.
        const size_t target = bmp.topDown ? bmp.height - 1 - y : y;
        ConvertRow(bmp, bmp.data.subspan(y * bmp.rowBytes, bmp.rowBytes), pixels.subspan(target * rowOut, rowOut));
    }
}

// Every row needs codes of its own, at least an end of line, so a small file cannot stand for a
// large picture. Without pixels the codes are only walked: the picture is made once they have
// been found to cover it.
bool DecodeRleRows(const BmpLayout& bmp, std::span<uint8_t> pixels, std::string& error) {
    const size_t rowOut = bmp.width * 4;
    if (bmp.data.size() / 2 < bmp.height) {
        return FailWith(error, "BMP run-length data of " + std::to_string(bmp.data.size()) + " bytes cannot hold " +
                                   std::to_string(bmp.height) + " rows");
    }
    ByteCursor cursor(bmp.data);
    bool endOfBitmap = false;
    for (size_t y = 0; y < bmp.height; ++y) {
        // The end-of-bitmap code is accepted only in the last row; a last row closed by an
        // ordinary end of line passes as well.
        if (endOfBitmap) {
            return FailWith(error, "BMP run-length data ends before its last row");
        }
        // An empty span is passed on as it is, since taking a part of it at a row offset would be
        // out of range.
        const std::span<uint8_t> row = pixels.empty() ? pixels : pixels.subspan(y * rowOut, rowOut);
        if (!DecodeRleRow(bmp, cursor, row, endOfBitmap, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<MemoryImage> ReadBmp(std::span<const uint8_t> file, std::string& error) {
    BmpLayout bmp;
    if (!ReadLayout(file, bmp, error)) {
        return nullptr;
    }
    if (bmp.header.biBitCount == 32) {
        // Kept as stored; the block holds exactly the rows, whatever size the file gave.
        BitmapInfoHeader header = bmp.header;
        // Longer headers are cut to the 40 bytes that BitmapInfoHeader holds, and no palette goes
        // with the block, so the colour counts are cleared.
        header.biSize = 40;
        header.biClrUsed = 0;
        header.biClrImportant = 0;
        header.biSizeImage = static_cast<uint32_t>(bmp.rowBytes * bmp.height);
        return std::make_unique<MemoryImage>(header, std::span<const uint8_t>{}, bmp.data.first(header.biSizeImage));
    }
    const bool runLength = bmp.header.biCompression != kBitmapRgb;
    if (runLength && !DecodeRleRows(bmp, {}, error)) {
        return nullptr;
    }
    auto image = std::make_unique<MemoryImage>(
        MemoryImage::Blank32(static_cast<int32_t>(bmp.width), static_cast<int32_t>(bmp.height)));
    if (!runLength) {
        ConvertRows(bmp, image->pixels());
    } else if (!DecodeRleRows(bmp, image->pixels(), error)) {
        return nullptr;
    }
    return image;
}

} // namespace qor::tools
