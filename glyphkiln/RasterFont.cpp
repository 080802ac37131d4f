// The cell keeps whole 16-bit groups per row, the unit the font table's measurement and data
// are made of.
#include "glyphkiln/RasterFont.h"

#include <algorithm>

namespace qor::glyphkiln {

GlyphCell::GlyphCell(int width, int height)
    : groups_(std::max(1, (width + 15) / 16)), height_(std::max(0, height)),
      words_(static_cast<size_t>(groups_) * static_cast<size_t>(height_)) {}

void GlyphCell::Clear() {
    std::fill(words_.begin(), words_.end(), uint16_t{0});
}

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

} // namespace qor::glyphkiln
