// A font drawn from pictures: each code has an extent width and rows of '#' (ink) and '.'
// placed with their left at the pen position and their first row at a given cell row, so a
// test states exactly what the export measures.
#pragma once
#include "glyphkiln/RasterFont.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qor::glyphkiln::test {

struct FakeGlyph {
    int extentWidth = 0;
    int top = 0;
    std::vector<std::string> rows;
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

    bool Draw(uint8_t code, int x, GlyphCell& cell, std::string& error) const override {
        if (code == failingCode) {
            error = "broken glyph";
            return false;
        }
        const auto glyph = glyphs.find(code);
        if (glyph == glyphs.end()) {
            return true;
        }
        for (size_t row = 0; row < glyph->second.rows.size(); ++row) {
            const std::string& pixels = glyph->second.rows[row];
            for (size_t column = 0; column < pixels.size(); ++column) {
                if (pixels[column] == '#') {
                    cell.SetInk(x + static_cast<int>(column), glyph->second.top + static_cast<int>(row));
                }
            }
        }
        return true;
    }
};

// A block of ink rows x columns.
inline FakeGlyph Block(int extentWidth, int top, int width, int rows) {
    return FakeGlyph{extentWidth, top, std::vector<std::string>(static_cast<size_t>(rows), std::string(width, '#'))};
}

} // namespace qor::glyphkiln::test
