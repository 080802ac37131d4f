// Glyphkiln's font tables read back by the font re-import: each table is first checked against
// FreeType's own rendering of its font, then every re-imported glyph picture must hold exactly
// the table's ink; the glyphs embedded again and read back stay the same. The cases include a
// cell taller than 64 rows and glyphs wider than their extent (48 points, italic).
#include <gtest/gtest.h>

#include "glyphkiln/CharacterSelection.h"
#include "glyphkiln/FontTableExport.h"
#include "glyphkiln/FreeTypeRasterFont.h"
#include "tests/glyphkiln/support/FreeTypeInk.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/tools/support/LineVectorEditor.h"
#include "tools/images/FontReimporter.h"
#include "tools/images/FontTableWriter.h"
#include "tools/images/ImporterState.h"
#include "tools/images/PictureEditing.h"

using namespace qor;
using namespace qor::tools;

namespace {

// The trailing slash is needed because the file name is appended to this text as it stands. The
// test depends on these font files being installed: if one cannot be opened, the run stops at the
// check of the opened font and shows its error text.
constexpr const char* FontFolder = "/usr/share/fonts/truetype/dejavu/";

// The bounds are tested first, so PictureGetPixel is not asked about a column or row past the
// picture's end. There is no test for negative values, so callers must pass x and y from 0 up. Ink
// is the pixel value 0.
bool InkWithinPicture(const MemoryImage& image, int x, int y) {
    return x < image->biWidth && y < PictureRows(image) && PictureGetPixel(image, x, y) == 0;
}

struct ReimportCase {
    const char* file;
    int points;
    const char* pattern;
    bool italic;
};

} // namespace

TEST(Reimport, GlyphkilnTablesGiveTheirGlyphsInk) {
    // The doubled backslashes leave the text \x20..\x7F for ParseCharacterPattern to interpret,
    // rather than putting the two characters themselves into the pattern.
    const std::vector<ReimportCase> cases = {
        {"DejaVuSansMono.ttf", 12, "0..9", false},
        {"DejaVuSerif.ttf", 8, "\\x20..\\x7F", false},
        {"DejaVuSans.ttf", 48, "\\x20..\\x7F", true},
    };
    for (const ReimportCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.points) + " pt" + (c.italic ? " italic" : ""));
        glyphkiln::FontDescription description;
        description.faceName = c.file;
        description.pointSize = c.points;
        description.italic = c.italic;
        description.fontFile = std::string(FontFolder) + c.file;
        std::string error;
        auto font = glyphkiln::FreeTypeRasterFont::Open(description, error);
        ASSERT_TRUE(font) << error;
        const glyphkiln::CharacterSelection selection = glyphkiln::ParseCharacterPattern(c.pattern);
        std::string table;
        ASSERT_EQ(glyphkiln::FormatFontTable(*font, "/fonts/face.s", description, selection, table).result,
                  glyphkiln::ExportFontResult::Written);
        // This check comes before the re-import so that a wrong table shows up as a fault of the
        // export and is not mistaken for one of the reader.
        glyphkiln::test::ExpectTableInkIsFreeTypes(
            table, description.fontFile, c.points,
            c.italic ? glyphkiln::test::Style::Italic : glyphkiln::test::Style::Regular, selection);
        const glyphkiln::test::TableInk ink = glyphkiln::test::ReadTableInk(table);

        ImporterState state;
        test::LineVectorEditor editor(table);
        ScriptedPrompt prompt;
        ASSERT_TRUE(FontReimporter(state, editor, prompt).Run());
        EXPECT_TRUE(prompt.Messages().empty());
        // Run also returns true for a font that it had to give up half way, which leaves the mode
        // at FontIncomplete. The mode is therefore asserted on its own before any glyph is looked
        // at.
        ASSERT_EQ(state.mode, ImporterMode::Font);
        EXPECT_EQ(state.font.first, selection.first);
        EXPECT_EQ(state.font.last, selection.last);
        EXPECT_EQ(state.font.height, ink.height);
        EXPECT_EQ(state.font.ascent, ink.ascent);
        for (int code = selection.first; code <= selection.last; ++code) {
            SCOPED_TRACE(code);
            const glyphkiln::test::TableGlyph& glyph = ink.glyphs.at(code);
            const MemoryImage* image = state.Glyphs()[static_cast<size_t>(code)].image;
            // A glyph that shares another's data has no picture of its own, so this loop expects
            // each selected character to have separate data.
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(state.Glyphs()[static_cast<size_t>(code)].pixelWidth, glyph.pixelWidth);
            // Counts the table's ink that falls on a pixel of the picture; drawn adds 1 or 0.
            int inked = 0;
            for (int y = 0; y < PictureRows(*image); ++y) {
                for (int x = 0; x < (*image)->biWidth; ++x) {
                    const bool drawn = glyph.ink.At(x, y);
                    EXPECT_EQ(InkWithinPicture(*image, x, y), drawn) << x << "," << y;
                    inked += drawn;
                }
            }
            // The loops visit just the picture's own pixels, so ink cut off at its edge would go
            // unnoticed there. If the table has 40 ink pixels and the picture has room for 38 of
            // them, inked is 38 and this comparison fails.
            EXPECT_EQ(inked, glyph.ink.count) << "ink outside the picture";
        }

        // Embedded in the importer's own form and read back: the same glyphs again.
        const std::string replaced = editor.Replace(WriteFontTable(state));
        ImporterState again;
        test::LineVectorEditor second(replaced);
        ASSERT_TRUE(FontReimporter(again, second, prompt).Run());
        ASSERT_EQ(again.mode, ImporterMode::Font) << replaced;
        for (int code = selection.first; code <= selection.last; ++code) {
            // This picture needs no null check, because the loop above has already asserted it for
            // the same codes.
            const MemoryImage* before = state.Glyphs()[static_cast<size_t>(code)].image;
            const MemoryImage* after = again.Glyphs()[static_cast<size_t>(code)].image;
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(again.Glyphs()[static_cast<size_t>(code)].pixelWidth,
                      state.Glyphs()[static_cast<size_t>(code)].pixelWidth);
            EXPECT_EQ(std::vector<uint8_t>(after->pixels().begin(), after->pixels().end()),
                      std::vector<uint8_t>(before->pixels().begin(), before->pixels().end()))
                << code;
        }
    }
}
