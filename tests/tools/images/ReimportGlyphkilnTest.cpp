// Glyphkiln's font table read back by the font re-import, checked against the cells FreeType
// draws for the same characters; the glyphs embedded again and read back stay the same.
#include <gtest/gtest.h>

#include "glyphkiln/CharacterSelection.h"
#include "glyphkiln/FontTableExport.h"
#include "glyphkiln/FreeTypeRasterFont.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/tools/support/LineVectorEditor.h"
#include "tools/images/FontReimporter.h"
#include "tools/images/FontTableWriter.h"
#include "tools/images/ImporterState.h"
#include "tools/images/PictureEditing.h"

using namespace qor;
using namespace qor::tools;

namespace {

constexpr const char* MonoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

bool InkWithinPicture(const MemoryImage& image, int x, int y) {
    return x < image->biWidth && y < PictureRows(image) && PictureGetPixel(image, x, y) == 0;
}

} // namespace

TEST(Reimport, GlyphkilnTableGivesTheRasterisersCells) {
    glyphkiln::FontDescription description;
    description.faceName = "DejaVu Sans Mono";
    description.pointSize = 12;
    std::string error;
    auto font = glyphkiln::FreeTypeRasterFont::OpenFile(MonoFile, 0, description, error);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans Mono is not installed: " << error;
    const glyphkiln::CharacterSelection selection = glyphkiln::ParseCharacterPattern("0..9");
    std::string table;
    ASSERT_EQ(glyphkiln::FormatFontTable(*font, "/fonts/mono12.s", description, selection, table).result,
              glyphkiln::ExportFontResult::Written);

    ImporterState state;
    test::LineVectorEditor editor(table);
    ScriptedPrompt prompt;
    ASSERT_TRUE(FontReimporter(state, editor, prompt).Run());
    EXPECT_TRUE(prompt.Messages().empty());
    ASSERT_EQ(state.mode, ImporterMode::Font);
    EXPECT_EQ(state.font.first, '0');
    EXPECT_EQ(state.font.last, '9');
    for (int code = '0'; code <= '9'; ++code) {
        SCOPED_TRACE(code);
        const std::optional<glyphkiln::GlyphExtent> extent = font->Extent(static_cast<uint8_t>(code), error);
        ASSERT_TRUE(extent) << error;
        glyphkiln::GlyphCell cell(extent->width, extent->height + 1);
        ASSERT_TRUE(font->Draw(static_cast<uint8_t>(code), 1, cell, error)) << error;
        const MemoryImage* image = state.Glyphs()[static_cast<size_t>(code)].image;
        ASSERT_NE(image, nullptr);
        int inked = 0;
        for (int y = 0; y < std::max(cell.Height(), PictureRows(*image)); ++y) {
            for (int x = 0; x < std::max(cell.Width(), (*image)->biWidth); ++x) {
                const bool drawn = x < cell.Width() && y < cell.Height() && cell.Ink(x, y);
                EXPECT_EQ(InkWithinPicture(*image, x, y), drawn) << x << "," << y;
                inked += drawn;
            }
        }
        EXPECT_GT(inked, 0);
    }

    // Embedded in the importer's own form and read back: the same glyphs again.
    const std::string replaced = editor.Replace(WriteFontTable(state));
    ImporterState again;
    test::LineVectorEditor second(replaced);
    ASSERT_TRUE(FontReimporter(again, second, prompt).Run());
    ASSERT_EQ(again.mode, ImporterMode::Font) << replaced;
    for (int code = '0'; code <= '9'; ++code) {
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
