// Lines are laid out as the old preview drew them with text output: each character of a line
// at the right edge of the one before, the line's height the text height of the title.
#include "glyphkiln/PreviewLayout.h"

#include <algorithm>
#include <cstdio>

namespace qor::glyphkiln {

namespace {

// Appends glyphs to the layout line by line and keeps the greatest line width and character height
// over all Place calls so far. It holds references only, so the font, the layout and the error
// text must outlive it.
class LineWriter {
public:
    LineWriter(const RasterFont& font, PreviewLayout& layout, std::string& error)
        : font_(font), layout_(layout), error_(error) {}

    // Places the text at (BlockLeft, y); its width, or nothing when a character fails.
    std::optional<int> Place(std::string_view text, int y) {
        int x = BlockLeft;
        for (const char c : text) {
            // Without the cast a code above 127 would turn negative where char is signed; 0xA7 in
            // the fixed lines must stay 167.
            const auto code = static_cast<uint8_t>(c);
            const std::optional<GlyphExtent> extent = font_.Extent(code, error_);
            if (!extent) {
                return std::nullopt;
            }
            // The glyph takes the pen position before its own width is added: widths 7 and 5 put
            // two glyphs at 10 and 17 and give a line width of 12.
            layout_.glyphs.push_back({code, x, y});
            x += extent->width;
            height_ = std::max(height_, extent->height);
        }
        widest_ = std::max(widest_, x - BlockLeft);
        return x - BlockLeft;
    }

    int Widest() const { return widest_; }
    int TallestCharacter() const { return height_; }

private:
    const RasterFont& font_;
    PreviewLayout& layout_;
    std::string& error_;
    int widest_ = 0;
    int height_ = 0;
};

} // namespace

std::optional<PreviewLayout> LayOutPreview(const RasterFont& font, const FontDescription& description,
                                           std::string_view exampleText, const CharacterSelection& selection,
                                           std::string& error) {
    PreviewLayout layout;
    if (selection.count > 0) {
        char count[64];
        std::snprintf(count, sizeof count, "%d Characters (%02X..%02X)", selection.count, selection.first,
                      selection.last);
        layout.countLine = count;
    }
    LineWriter writer(font, layout, error);
    int y = BlockTop;
    if (!writer.Place(description.faceName + " " + std::to_string(description.pointSize) + " points", y)) {
        return std::nullopt;
    }
    // Taken right after the title, before later lines can raise the writer's maximum, so the title
    // alone sets the spacing. The font's own height steps in when the title's characters measure
    // 0, and the floor of 1 keeps lines from falling on one another.
    const int h = std::max(1, writer.TallestCharacter() > 0 ? writer.TallestCharacter() : font.Metrics().height);
    layout.lineHeight = h;
    y += h;
    if (!exampleText.empty()) {
        const std::optional<int> width = writer.Place(exampleText, y);
        if (!width) {
            return std::nullopt;
        }
        y += h;
        if (!writer.Place("Custom Extent " + std::to_string(*width) + "x" + std::to_string(h), y)) {
            return std::nullopt;
        }
        y += h;
    }
    std::string line;
    for (int code = 0; code < 256; ++code) {
        if (!selection.Contains(code)) {
            continue;
        }
        line += static_cast<char>(code);
        // A full line is placed at once: 96 selected codes make three lines of 27 here and leave
        // 15 for the step after the loop. A multiple of 27 leaves nothing, and so no blank line.
        if (line.size() == CharactersPerLine) {
            if (!writer.Place(line, y)) {
                return std::nullopt;
            }
            line.clear();
            y += h;
        }
    }
    if (!line.empty()) {
        if (!writer.Place(line, y)) {
            return std::nullopt;
        }
        y += h;
    }
    for (const std::string_view fixed : FixedPreviewLines) {
        if (!writer.Place(fixed, y)) {
            return std::nullopt;
        }
        y += h;
    }
    // y has already moved past the last line, so it is the bottom edge itself, not the last row.
    layout.block = {BlockLeft, BlockTop, BlockLeft + writer.Widest(), y};
    return layout;
}

// At zoom 2, block column 15 lands at 10 + 5 * 2 = 20.
int WindowXOfBlock(int x, int zoom) {
    return WindowBlockLeft + (x - BlockLeft) * zoom;
}

int WindowYOfBlock(int y, int zoom) {
    return WindowBlockTop + (y - BlockTop) * zoom;
}

std::optional<PreviewPicture> DrawPreview(const RasterFont& font, const PreviewLayout& layout, int maxWidth,
                                          int maxHeight, std::string& error) {
    PreviewPicture picture;
    // The inner max matters for a negative limit: std::clamp needs its upper bound to be no less
    // than its lower one.
    picture.width = std::clamp(layout.block.right - layout.block.left, 0, std::max(0, maxWidth));
    picture.height = std::clamp(layout.block.bottom - layout.block.top, 0, std::max(0, maxHeight));
    picture.ink.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height), 0);
    // With no pixel to fill, an empty picture counts as success and the font is not asked to
    // render.
    if (picture.width == 0 || picture.height == 0) {
        return picture;
    }
    // Each glyph whole, with its baseline at the font's ascent below its line's top: ink that
    // rises above the line or hangs below it shows, as text drawn with a transparent
    // background shows it.
    const int ascent = font.Metrics().ascent;
    for (const PlacedGlyph& glyph : layout.glyphs) {
        const int penX = glyph.x - layout.block.left;
        const int baseline = glyph.y - layout.block.top + ascent;
        GlyphInk ink;
        // baseline - ascent is the line's top again. A glyph whose pen or line top lies past the
        // cut picture is skipped before rendering, so a character the font cannot draw there does
        // not fail the preview.
        if (penX >= picture.width || baseline - ascent >= picture.height) {
            continue;
        }
        if (!font.Render(glyph.code, ink, error)) {
            return std::nullopt;
        }
        for (int y = 0; y < ink.Rows(); ++y) {
            // Top counts upwards from the baseline while rows count downwards: with the baseline
            // at 22 and a Top of 9, the ink starts at row 13.
            const int row = baseline - ink.Top() + y;
            for (int x = 0; x < ink.Width(); ++x) {
                const int column = penX + ink.Left() + x;
                // Ink may reach outside the picture, for instance left of the first pen position,
                // so the bounds are tested for each pixel before it is written. Pixels are only
                // ever set, so overlapping glyphs merge.
                if (row >= 0 && row < picture.height && column >= 0 && column < picture.width && ink.Ink(x, y)) {
                    picture.ink[static_cast<size_t>(row) * static_cast<size_t>(picture.width) + column] = 1;
                }
            }
        }
    }
    return picture;
}

} // namespace qor::glyphkiln
