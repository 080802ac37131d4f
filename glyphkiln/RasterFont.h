// What the font-table export needs of a font: its metrics, the text extent of one character
// and the ink the character draws. FreeTypeRasterFont is the real one; tests draw with made-up
// fonts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::glyphkiln {

// In pixels, as the table's header prints them.
struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int maxCharWidth = 0;
    // 700 when the font is bold (its own bold face or a synthesised one).
    int weight = 400;
};

struct GlyphExtent {
    int width = 0;
    int height = 0;
};

// The ink of one character, placed from its pen position on the baseline, and cut to the
// pixels that hold ink (so its edges are the glyph's real extremes: an accent above the
// ascent, a hook left of the pen, a slanted stem right of the advance).
class GlyphInk {
public:
    GlyphInk() = default;
    // A picture of width x rows pixels, row by row, non-zero for ink, whose first column lies
    // left columns right of the pen position (negative: left of it) and whose first row has
    // its top edge top rows above the baseline.
    GlyphInk(int left, int top, int width, int rows, const std::vector<uint8_t>& pixels);

    bool Empty() const { return width_ == 0; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Rows() const { return rows_; }
    // The column after the last and the rows below the baseline, from the pen position.
    int Right() const { return left_ + width_; }
    int Below() const { return rows_ - top_; }
    // Pixel x, y of the cut picture.
    bool Ink(int x, int y) const;

private:
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int rows_ = 0;
    std::vector<uint8_t> pixels_;
};

// A one-bit picture, top row first, 1 for ink; its width is whole 16-column groups so that a
// row reads as big-endian words. Drawing outside it is clipped.
class GlyphCell {
public:
    GlyphCell(int width, int height);

    int Width() const { return groups_ * 16; }
    int Height() const { return height_; }
    int Groups() const { return groups_; }

    void SetInk(int x, int y);
    bool Ink(int x, int y) const;
    // Columns 16 * group to 16 * group + 15 of the row, the first in bit 15.
    uint16_t Group(int row, int group) const;
    // The glyph's ink with its pen position at column penX and the baseline on the top edge of
    // row baseline: ink that rises top rows above the baseline starts at row baseline - top.
    void Put(const GlyphInk& ink, int penX, int baseline);

private:
    int groups_;
    int height_;
    std::vector<uint16_t> words_;
};

class RasterFont {
public:
    virtual ~RasterFont() = default;

    virtual FontMetrics Metrics() const = 0;
    // The text extent of the one-character string; nothing (and the reason) when the font
    // cannot measure it.
    virtual std::optional<GlyphExtent> Extent(uint8_t code, std::string& error) const = 0;
    // The character's ink, whole, wherever it lies around the pen position; false (and the
    // reason) when the font cannot draw it.
    virtual bool Render(uint8_t code, GlyphInk& ink, std::string& error) const = 0;
};

} // namespace qor::glyphkiln
