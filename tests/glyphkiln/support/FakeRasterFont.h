// A font drawn from pictures: each code has an extent width and rows of '#' (ink) and '.'
// placed with their left at the pen position (or columns from it) and their first row at a given
// row counted down from the font's ascent (negative: above it), so a test states exactly what
// the export measures.
#pragma once
#include "glyphkiln/RasterFont.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qor::glyphkiln::test {

struct FakeGlyph {
    int extentWidth = 0;
    int top = 0;
    std::vector<std::string> rows;
    // The first column, right of the pen position (negative: left of it).
    int left = 0;
};

class FakeRasterFont : public RasterFont {
public:
    FontMetrics metrics{10, 8, 2, 1, 0, 9, 400};
    // Codes without an entry are blanks of width 4.
    std::map<int, FakeGlyph> glyphs;
    // A code the font fails on, as a broken font file would.
    int failingCode = -1;

    FontMetrics Metrics() const override { return metrics; }

    std::optional<GlyphExtent> Extent(uint8_t code, std::string& error) const override {
        if (code == failingCode) {
            error = "broken glyph";
            return std::nullopt;
        }
        const auto glyph = glyphs.find(code);
        return GlyphExtent{glyph == glyphs.end() ? 4 : glyph->second.extentWidth, metrics.height};
    }

    bool Render(uint8_t code, GlyphInk& ink, std::string& error) const override {
        if (code == failingCode) {
            error = "broken glyph";
            return false;
        }
        const auto glyph = glyphs.find(code);
        if (glyph == glyphs.end()) {
            ink = GlyphInk();
            return true;
        }
        const std::vector<std::string>& rows = glyph->second.rows;
        size_t width = 0;
        for (const std::string& row : rows) {
            width = std::max(width, row.size());
        }
        std::vector<uint8_t> pixels(width * rows.size());
        for (size_t row = 0; row < rows.size(); ++row) {
            for (size_t column = 0; column < rows[row].size(); ++column) {
                pixels[row * width + column] = rows[row][column] == '#';
            }
        }
        ink = GlyphInk(glyph->second.left, metrics.ascent - glyph->second.top, static_cast<int>(width),
                       static_cast<int>(rows.size()), pixels);
        return true;
    }
};

// A block of ink rows x columns.
inline FakeGlyph Block(int extentWidth, int top, int width, int rows) {
    return FakeGlyph{extentWidth, top, std::vector<std::string>(static_cast<size_t>(rows), std::string(width, '#'))};
}

} // namespace qor::glyphkiln::test
