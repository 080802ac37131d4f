/*
 * Reads, sets and shifts single pixels by coordinates counted from the top, whichever way the rows
 * are stored. PixelOffset does that translation for the other functions and answers -1 for a
 * position it refuses, on which reading gives 0 and setting changes nothing.
 */
#include "tools/images/PictureEditing.h"

#include <cstring>
#include <vector>

#include "tools/images/MemoryImage.h"

namespace qor::tools {

namespace {

// Byte offset of pixel (x, y from the top), or -1 when it is not in a 32-bit picture.
int64_t PixelOffset(const MemoryImage& image, int x, int y) {
    const int rows = PictureRows(image);
    if (image->biBitCount != 32 || x < 0 || y < 0 || x >= image->biWidth || y >= rows)
        return -1;
    // A positive height means the bottom row is stored first: with 3 rows, y = 0 is stored row 2.
    const int64_t stored = image->biHeight > 0 ? rows - 1 - y : y;
    // Pixels of 4 bytes need no row padding, so at width 10 pixel 3 of stored row 2 starts at (2 *
    // 10 + 3) * 4 = 92.
    const int64_t at = (stored * image->biWidth + x) * 4;
    return at + 4 <= static_cast<int64_t>(image.pixels().size()) ? at : -1;
}

} // namespace

int PictureRows(const MemoryImage& image) {
    return image->biHeight < 0 ? -image->biHeight : image->biHeight;
}

// A result of 0 is ambiguous: a pixel with all four bytes zero gives it too.
uint32_t PictureGetPixel(const MemoryImage& image, int x, int y) {
    const int64_t at = PixelOffset(image, x, y);
    if (at < 0)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, image.pixels().data() + at, 4);
    return value;
}

bool PictureSetPixel(MemoryImage& image, int x, int y, bool white) {
    const int64_t at = PixelOffset(image, x, y);
    if (at < 0)
        return false;
    uint8_t* p = image.pixels().data() + at;
    const uint8_t value = white ? 0xFF : 0x00;
    // Red alone decides the result and has to be compared before the next line overwrites it. The
    // alpha byte is left as it was.
    const bool redChanged = p[2] != value;
    p[0] = p[1] = p[2] = value;
    return redChanged;
}

void ScrollPicture(MemoryImage& image, int dx, int dy) {
    const int width = image->biWidth;
    const int rows = PictureRows(image);
    if (image->biBitCount != 32 || width <= 0 || rows <= 0 || PixelOffset(image, width - 1, rows - 1) < 0)
        return;
    // Pixels are read from this copy because the loop overwrites places whose old values it still
    // needs.
    const std::vector<uint8_t> before(image.pixels().begin(), image.pixels().end());
    // The remainder of a negative number is negative or zero in C++, hence the added size: at size
    // 10, -1 becomes (-1 + 10) % 10 = 9.
    auto wrap = [](int value, int size) { return ((value % size) + size) % size; };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            const int64_t from = PixelOffset(image, x, y);
            const int64_t to = PixelOffset(image, wrap(x + dx, width), wrap(y + dy, rows));
            std::memcpy(image.pixels().data() + to, before.data() + from, 4);
        }
    }
}

} // namespace qor::tools
