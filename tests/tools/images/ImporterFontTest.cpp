// The font "Embed Sourcecode" writes in place of a re-imported one: the glyph index four
// characters a line, each label's data once, byte rows with WORDALIGN for narrow glyphs and
// 16-pixel word strips for wide ones.
#include <gtest/gtest.h>

#include "tests/tools/ImporterTestImages.h"
#include "tools/images/FontTableWriter.h"
#include "tools/images/ImporterState.h"

using namespace qor::tools;
using qor::test::MakePicture;

namespace {

// Adds a glyph of the given width whose picture the rule inks; shared glyphs use `owner`'s label.
void AddGlyph(ImporterState& state, int code, int width, int height, const std::function<bool(int, int)>& ink,
              int owner = -1) {
    GlyphEntry& entry = state.Glyphs()[static_cast<size_t>(code)];
    entry.pixelWidth = width;
    if (owner >= 0) {
        entry.label = state.Glyphs()[static_cast<size_t>(owner)].label;
        entry.shared = true;
        return;
    }
    char name[8];
    std::snprintf(name, sizeof name, "C$%02X", code);
    entry.label = &state.AddLabel(name, code, -1);
    entry.image = state.AddImage(MakePicture(width <= 16 ? 16 : 32, height, ink));
    entry.image->setGlyph(static_cast<char>(code), &entry.pixelWidth, 6);
}

} // namespace

TEST(ImporterFont, NarrowWideAndSharedGlyphs) {
    ImporterState state;
    state.fontLabel = "FONT$GLYPHS";
    state.font = {10, 6, 0, 0, 'A', 'E'};
    // 'A': width 5, ink on rows 2 to 8 (7 rows), one pixel a row moving right.
    AddGlyph(state, 'A', 5, 10, [](int x, int y) { return y >= 2 && y <= 8 && x == (y - 2) % 5; });
    AddGlyph(state, 'B', 5, 10, nullptr, 'A');
    // 'C': width 20, rows 0 to 2, the first and the last column.
    AddGlyph(state, 'C', 20, 10, [](int x, int y) { return y <= 2 && (x == 0 || x == 19); });
    // 'D': no ink; 'E': width 3 with 9 ink rows (two data lines).
    AddGlyph(state, 'D', 4, 10, [](int, int) { return false; });
    AddGlyph(state, 'E', 3, 10, [](int x, int y) { return y >= 1 && x == 0; });
    state.Glyphs()['E'].extent = 4;

    const std::string expected = "\tdw\t0x0005, C$41-FONT$GLYPHS, 0x0005, C$41-FONT$GLYPHS, 0x0014, C$43-FONT$GLYPHS, "
                                 "0x0004, 0\t; 'A' - 'D'\n"
                                 "\tdw\t0x0403, C$45-FONT$GLYPHS\t; 'E'\n"
                                 "C$41:\n\tdb\t2, 7\t; 'A'\n"
                                 "\tdb\t0x80, 0x40, 0x20, 0x10, 0x08, 0x80, 0x40, WORDALIGN\n"
                                 "C$43:\n\tdb\t0, 3\t; 'C'\n"
                                 "\tdw\t0x8000, 0x8000, 0x8000\n"
                                 "\tdw\t0x1000, 0x1000, 0x1000\n"
                                 "C$45:\n\tdb\t1, 9\t; 'E'\n"
                                 "\tdb\t0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80\n"
                                 "\tdb\t0x80, WORDALIGN\n";
    EXPECT_EQ(WriteFontTable(state), expected);
    EXPECT_EQ(state.Glyphs()['A'].firstInkRow, 2);
    EXPECT_EQ(state.Glyphs()['A'].inkRows, 7);
    // Writing again gives the same text: the emitted marks start afresh.
    EXPECT_EQ(WriteFontTable(state), expected);
}

TEST(ImporterFont, CharacterNamesInComments) {
    EXPECT_EQ(GlyphCharText(' '), "' '");
    EXPECT_EQ(GlyphCharText('~'), "'~'");
    EXPECT_EQ(GlyphCharText(0x7F), "0x7F");
    EXPECT_EQ(GlyphCharText(0x1F), "0x1F");
}
