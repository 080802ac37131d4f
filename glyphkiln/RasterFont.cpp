// The cell keeps whole 16-bit groups per row, the unit the font table's measurement and data
// are made of. A glyph's ink is cut to its inked pixels when it is made, so that whoever lays
// glyphs out sees their real extremes rather than the blank margins of a renderer's bitmap.
#include "glyphkiln/RasterFont.h"

#include <algorithm>

namespace qor::glyphkiln {

GlyphInk::GlyphInk(int left, int top, int width, int rows, const std::vector<uint8_t>& pixels) {
    int firstColumn = width;
    int lastColumn = -1;
    int firstRow = rows;
    int lastRow = -1;
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] != 0; };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            if (at(x, y)) {
                firstColumn = std::min(firstColumn, x);
                lastColumn = std::max(lastColumn, x);
                firstRow = std::min(firstRow, y);
                lastRow = std::max(lastRow, y);
            }
        }
    }
    if (lastColumn < 0) {
        return;
    }
    left_ = left + firstColumn;
    top_ = top - firstRow;
    width_ = lastColumn - firstColumn + 1;
    rows_ = lastRow - firstRow + 1;
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(rows_));
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < width_; ++x) {
            pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x] = at(firstColumn + x, firstRow + y);
        }
    }
}

bool GlyphInk::Ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= rows_) {
        return false;
    }
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x] != 0;
}

GlyphCell::GlyphCell(int width, int height)
    : groups_(std::max(1, (width + 15) / 16)), height_(std::max(0, height)),
      words_(static_cast<size_t>(groups_) * static_cast<size_t>(height_)) {}

void GlyphCell::SetInk(int x, int y) {
    if (x < 0 || y < 0 || x >= Width() || y >= height_) {
        return;
    }
    words_[static_cast<size_t>(y * groups_ + x / 16)] |= static_cast<uint16_t>(0x8000u >> (x % 16));
}

bool GlyphCell::Ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= height_) {
        return false;
    }
    return (words_[static_cast<size_t>(y * groups_ + x / 16)] & (0x8000u >> (x % 16))) != 0;
}

uint16_t GlyphCell::Group(int row, int group) const {
    if (row < 0 || row >= height_ || group < 0 || group >= groups_) {
        return 0;
    }
    return words_[static_cast<size_t>(row * groups_ + group)];
}

void GlyphCell::Put(const GlyphInk& ink, int penX, int baseline) {
    const int left = penX + ink.Left();
    const int top = baseline - ink.Top();
    for (int y = 0; y < ink.Rows(); ++y) {
        for (int x = 0; x < ink.Width(); ++x) {
            if (ink.Ink(x, y)) {
                SetInk(left + x, top + y);
            }
        }
    }
}

} // namespace qor::glyphkiln
