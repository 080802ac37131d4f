// Real fonts through fontconfig and FreeType: every glyph read back from an exported table is
// the whole bitmap FreeType itself renders for the character at the point size, and the
// header's metrics are those of the font's OS/2 and hhea tables at FreeType's pixel size.
#include "glyphkiln/FreeTypeRasterFont.h"
#include "glyphkiln/FontTableExport.h"
#include "tests/glyphkiln/support/FreeTypeInk.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qor::glyphkiln {
namespace {

constexpr const char* FontFolder = "/usr/share/fonts/truetype/dejavu/";

using test::Style;

// One table: a font file at a point size, its characters and the style asked for (synthesised
// when the file's face lacks it).
struct InkCase {
    const char* file;
    int points;
    const char* pattern;
    Style style;
};

std::string CaseName(const InkCase& c) {
    return std::string(c.file) + " " + std::to_string(c.points) + " pt " + test::StyleName(c.style) + " \"" +
           c.pattern + "\"";
}

// Every size from 8 to 48 points of the three DejaVu families, regular and synthesised italic,
// all 224 characters; then bold, faces with their own style, and other selections.
std::vector<InkCase> InkCases(const std::string& family) {
    std::vector<InkCase> cases;
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"}) {
        if (family != file) {
            continue;
        }
        for (int points = 8; points <= 48; ++points) {
            cases.push_back({file, points, "*", Style::Regular});
            cases.push_back({file, points, "*", Style::Italic});
        }
        for (const int points : {8, 12, 24}) {
            cases.push_back({file, points, "*", Style::Bold});
            cases.push_back({file, points, "*", Style::BoldItalic});
        }
        cases.push_back({file, 10, "0..9", Style::Regular});
        cases.push_back({file, 36, "\\x20..\\x7F", Style::Italic});
        cases.push_back({file, 16, "Jgj\\xC0\\xC5_", Style::Italic});
    }
    if (family == "DejaVuSans.ttf") {
        cases.push_back({"DejaVuSans-BoldOblique.ttf", 8, "*", Style::Regular});
        cases.push_back({"DejaVuSans-BoldOblique.ttf", 28, "*", Style::BoldItalic});
        cases.push_back({"DejaVuSerif-Italic.ttf", 20, "*", Style::Italic});
        cases.push_back({"DejaVuSansMono-Bold.ttf", 14, "*", Style::Regular});
    }
    return cases;
}

class TableInk : public ::testing::TestWithParam<std::string> {};

// The table made from the font file, read back, equals FreeType's own rendering glyph by glyph:
// no row above the ascent or below the descent is cut, no column left of the pen or right of the
// extent, and the sizes are FreeType's for the point size.
TEST_P(TableInk, EveryGlyphIsFreeTypesWholeBitmap) {
    for (const InkCase& c : InkCases(GetParam())) {
        SCOPED_TRACE(CaseName(c));
        // The file is the face drawn; its family only names it.
        const FontDescription description{c.file,
                                          FontCharacterSet::Ansi,
                                          c.points,
                                          test::IsBold(c.style) ? 700 : 0,
                                          test::IsItalic(c.style),
                                          std::string(FontFolder) + c.file};
        std::string error;
        const std::unique_ptr<FreeTypeRasterFont> font = FreeTypeRasterFont::Open(description, error);
        ASSERT_TRUE(font) << error;
        const CharacterSelection selection = ParseCharacterPattern(c.pattern);
        std::string text;
        const ExportFontOutcome outcome = FormatFontTable(*font, "table.s", description, selection, text);
        ASSERT_EQ(outcome.result, ExportFontResult::Written) << outcome.reason;
        test::ExpectTableInkIsFreeTypes(text, description.fontFile, c.points, c.style, selection);
        if (HasFailure()) {
            return;
        }
    }
}

// One suite a family, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(Sans, TableInk, ::testing::Values("DejaVuSans.ttf"));
INSTANTIATE_TEST_SUITE_P(Serif, TableInk, ::testing::Values("DejaVuSerif.ttf"));
INSTANTIATE_TEST_SUITE_P(Mono, TableInk, ::testing::Values("DejaVuSansMono.ttf"));

int Rounded(long units, int pixels, int unitsPerEm) {
    return static_cast<int>((units * pixels * 2 + unitsPerEm) / (2L * unitsPerEm));
}

// The pixel size is FreeType's ppem for the point size at 96 dpi (8 pt: 11, 24 pt: 32); the
// header's metrics are the OS/2 win ascent and descent at that size, and the internal leading
// what the cell holds above the em square.
TEST(FreeTypeFonts, SizesAreFreeTypesForThePointSize) {
    for (const auto& [points, pixels] : {std::pair{8, 11}, {24, 32}, {48, 64}}) {
        SCOPED_TRACE(points);
        const FontDescription description{"DejaVu Sans", FontCharacterSet::Ansi, points, 0, false};
        std::string error;
        const std::unique_ptr<FreeTypeRasterFont> font = FreeTypeRasterFont::Open(description, error);
        ASSERT_TRUE(font) << error;
        EXPECT_EQ(font->PixelSize(), pixels);

        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        ASSERT_EQ(FT_New_Face(library, font->File().c_str(), 0, &face), 0);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        ASSERT_TRUE(os2 && hhea);
        const int unitsPerEm = face->units_per_EM;
        const FontMetrics metrics = font->Metrics();
        EXPECT_EQ(metrics.ascent, Rounded(os2->usWinAscent, pixels, unitsPerEm));
        EXPECT_EQ(metrics.descent, Rounded(os2->usWinDescent, pixels, unitsPerEm));
        EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
        EXPECT_EQ(metrics.internalLeading, metrics.height - pixels);
        EXPECT_EQ(metrics.maxCharWidth, Rounded(hhea->advance_Width_Max, pixels, unitsPerEm));
        FT_Done_Face(face);
        FT_Done_FreeType(library);

        // Digits reach neither the ascent nor the descent: the header is the font's.
        std::string text;
        ASSERT_EQ(FormatFontTable(*font, "digits.s", description, ParseCharacterPattern("0..9"), text).result,
                  ExportFontResult::Written);
        char header[160];
        std::snprintf(header, sizeof header, "; Height %d, Ascent %d, Descent %d\r\n; Internal %d, External %d",
                      metrics.height, metrics.ascent, metrics.descent, metrics.internalLeading,
                      metrics.externalLeading);
        EXPECT_NE(text.find(header), std::string::npos) << header;
    }
}

// An accent above the ascent grows the cell upwards: the header's height and ascent say so.
TEST(FreeTypeFonts, AccentsAboveTheAscentGrowTheCell) {
    const FontDescription description{"DejaVu Sans", FontCharacterSet::Ansi, 8, 0, false};
    std::string error;
    const std::unique_ptr<FreeTypeRasterFont> font = FreeTypeRasterFont::Open(description, error);
    ASSERT_TRUE(font) << error;
    GlyphInk ink;
    GlyphInk plain;
    ASSERT_TRUE(font->Render(0xC0, ink, error)) << error;
    ASSERT_TRUE(font->Render('A', plain, error)) << error;
    ASSERT_GT(ink.Top(), font->Metrics().ascent) << "the accent of \\xC0 rises above the ascent";
    std::string text;
    ASSERT_EQ(FormatFontTable(*font, "accents.s", description, ParseCharacterPattern("A\\xC0"), text).result,
              ExportFontResult::Written);
    const test::TableInk table = test::ReadTableInk(text);
    EXPECT_EQ(table.ascent, ink.Top());
    EXPECT_EQ(table.height, ink.Top() + font->Metrics().descent);
    EXPECT_EQ(table.glyphs.at(0xC0).firstRow, 0);
    EXPECT_EQ(table.glyphs.at('A').firstRow, table.ascent - plain.Top());
}

TEST(FreeTypeFonts, AnotherFamilysMatchIsNoFont) {
    std::string error;
    EXPECT_FALSE(FreeTypeRasterFont::Open({"No Such Family 4711", FontCharacterSet::Ansi, 12, 0, false}, error));
    EXPECT_EQ(error, "no font of the family \"No Such Family 4711\"");
}

TEST(FreeTypeFonts, SymbolSetNeedsASymbolCharacterMap) {
    std::string error;
    EXPECT_FALSE(FreeTypeRasterFont::Open({"DejaVu Sans", FontCharacterSet::Symbol, 12, 0, false}, error));
    EXPECT_NE(error.find("has no symbol character map"), std::string::npos) << error;
}

TEST(FreeTypeFonts, PrivateFontFileGivesItsFamily) {
    std::string error;
    const std::string notAFont = qor::test::ScratchFolder() + "notes.ttf";
    std::ofstream(notAFont) << "not a font";
    EXPECT_EQ(AddPrivateFontFile(notAFont, error), "");
    EXPECT_NE(error.find("no font file"), std::string::npos) << error;
    EXPECT_EQ(AddPrivateFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", error), "DejaVu Sans Mono");
}

// The regular face's file has no bold and no italic: both are drawn from its outline.
TEST(FreeTypeFonts, BoldAndItalicAreSynthesisedWhenTheFamilyLacksThem) {
    const std::string file = std::string(FontFolder) + "DejaVuSans.ttf";
    std::string error;
    auto draw = [&](int weight, bool italic, int& rowsWithInk, int& topLeft, int& bottomLeft, int& inkColumns) {
        const std::unique_ptr<FreeTypeRasterFont> font =
            FreeTypeRasterFont::Open({"DejaVu Sans", FontCharacterSet::Ansi, 100, weight, italic, file}, error);
        ASSERT_TRUE(font) << error;
        EXPECT_EQ(font->Metrics().weight, weight == 700 ? 700 : 400);
        GlyphInk ink;
        ASSERT_TRUE(font->Render('l', ink, error)) << error;
        GlyphCell cell(128, font->Metrics().height);
        cell.Put(ink, 1, font->Metrics().ascent);
        rowsWithInk = 0;
        topLeft = bottomLeft = -1;
        inkColumns = 0;
        for (int y = 0; y < cell.Height(); ++y) {
            int left = -1;
            for (int x = 0; x < cell.Width(); ++x) {
                if (cell.Ink(x, y)) {
                    left = left < 0 ? x : left;
                    ++inkColumns;
                }
            }
            if (left >= 0) {
                topLeft = rowsWithInk++ == 0 ? left : topLeft;
                bottomLeft = left;
            }
        }
    };
    int rows = 0, top = 0, bottom = 0, regularInk = 0, boldInk = 0, italicInk = 0;
    draw(0, false, rows, top, bottom, regularInk);
    ASSERT_GT(rows, 10);
    draw(700, false, rows, top, bottom, boldInk);
    EXPECT_GE(boldInk, regularInk + rows) << "each row one pixel wider";
    draw(0, true, rows, top, bottom, italicInk);
    EXPECT_GT(top, bottom + rows / 8) << "the top leans right";
}

} // namespace
} // namespace qor::glyphkiln
