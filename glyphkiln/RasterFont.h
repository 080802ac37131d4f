// What the font-table export needs of a font: its metrics, the text extent of one character
// and the character drawn into a one-bit cell. FreeTypeRasterFont is the real one; tests
// draw with made-up fonts.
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

// A one-bit picture, top row first, 1 for ink; its width is whole 16-column groups so that a
// row reads as big-endian words. Drawing outside it is clipped.
class GlyphCell {
public:
    GlyphCell(int width, int height);

    int Width() const { return groups_ * 16; }
    int Height() const { return height_; }
    int Groups() const { return groups_; }

    void Clear();
    void SetInk(int x, int y);
    bool Ink(int x, int y) const;
    // Columns 16 * group to 16 * group + 15 of the row, the first in bit 15.
    uint16_t Group(int row, int group) const;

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
    // Draws the character into the cleared cell with its pen position at column x and the
    // cell's top at the top of the font's ascent; false (and the reason) when it cannot.
    virtual bool Draw(uint8_t code, int x, GlyphCell& cell, std::string& error) const = 0;
};

} // namespace qor::glyphkiln
