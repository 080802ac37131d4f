// Real fonts through fontconfig and FreeType: every glyph read back from an exported table is
// the bitmap FreeType itself renders for the character, and the header's metrics are those of
// the font's OS/2 and hhea tables.
#include "glyphkiln/FreeTypeRasterFont.h"
#include "glyphkiln/FontTableExport.h"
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

// One glyph as the table holds it.
struct TableGlyph {
    int extentWidth = 0;
    int pixelWidth = 0;
    int offset = 0;
    std::vector<std::vector<bool>> ink; // [row][column] over the whole cell
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<long> Values(const std::string& line) {
    std::vector<long> values;
    std::istringstream stream(line.substr(line.find('\t', 1) + 1));
    for (std::string value; std::getline(stream, value, ',');) {
        values.push_back(std::stol(value, nullptr, 0));
    }
    return values;
}

// Reads the index and the glyph data back into cells of the given height.
std::map<int, TableGlyph> ReadTable(const std::string& text, int first, int cellHeight) {
    std::map<int, TableGlyph> glyphs;
    const std::vector<std::string> lines = Lines(text);
    size_t at = 0;
    while (at < lines.size() && lines[at].find("Character-Table") == std::string::npos) {
        ++at;
    }
    const std::regex entry("0x([0-9A-F]{2})([0-9A-F]{2}), +([0-9]+)");
    int code = first;
    for (++at; at < lines.size() && lines[at].find("Character-Images") == std::string::npos; ++at) {
        const std::string entries = lines[at].substr(0, lines[at].find(";"));
        for (std::sregex_iterator it(entries.begin(), entries.end(), entry), end; it != end; ++it, ++code) {
            TableGlyph& glyph = glyphs[code];
            glyph.extentWidth = std::stoi((*it)[1].str(), nullptr, 16);
            glyph.pixelWidth = std::stoi((*it)[2].str(), nullptr, 16);
            glyph.offset = std::stoi((*it)[3].str());
            const int width = (std::max(0, (glyph.extentWidth - 1) / 16) + 1) * 16;
            glyph.ink.assign(static_cast<size_t>(cellHeight), std::vector<bool>(static_cast<size_t>(width), false));
        }
    }
    ++at;
    for (auto& [glyphCode, glyph] : glyphs) {
        if (glyph.offset == 0) {
            continue;
        }
        int firstRow = 0;
        int rows = 0;
        EXPECT_EQ(std::sscanf(lines.at(at++).c_str(), "\tdb\t%d, %d", &firstRow, &rows), 2) << glyphCode;
        std::vector<long> values;
        const int strips = glyph.pixelWidth <= 8 ? 1 : (glyph.pixelWidth + 15) / 16;
        while (static_cast<int>(values.size()) < strips * rows) {
            const std::vector<long> more = Values(lines.at(at++));
            values.insert(values.end(), more.begin(), more.end());
        }
        if (glyph.pixelWidth <= 8 && rows % 2 != 0) {
            EXPECT_EQ(lines.at(at++), "\tdb\t0 ;; align");
        }
        for (int strip = 0; strip < strips; ++strip) {
            for (int row = 0; row < rows; ++row) {
                const long value = values[static_cast<size_t>(strip * rows + row)];
                const int bits = glyph.pixelWidth <= 8 ? 8 : 16;
                for (int bit = 0; bit < bits; ++bit) {
                    if ((value >> (bits - 1 - bit)) & 1) {
                        glyph.ink.at(static_cast<size_t>(firstRow + row)).at(static_cast<size_t>(strip * 16 + bit)) =
                            true;
                    }
                }
            }
        }
    }
    return glyphs;
}

int Rounded(long units, int pixels, int unitsPerEm) {
    return static_cast<int>((units * pixels * 2 + unitsPerEm) / (2L * unitsPerEm));
}

struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit FreeType(const std::string& file) {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0) << file;
    }
    ~FreeType() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

struct FontCase {
    const char* family;
    const char* file;
    const char* name;
};

class FreeTypeGlyphs : public ::testing::TestWithParam<FontCase> {};

TEST_P(FreeTypeGlyphs, TableRowsAreFreeTypesOwnBitmaps) {
    for (const int points : {8, 12, 24, 48}) {
        SCOPED_TRACE(std::string(GetParam().family) + " " + std::to_string(points) + " pt");
        const FontDescription description{GetParam().family, FontCharacterSet::Ansi, points, 0, false};
        std::string error;
        const std::unique_ptr<FreeTypeRasterFont> font = FreeTypeRasterFont::Open(description, error);
        ASSERT_TRUE(font) << error;
        ASSERT_NE(font->File().find(GetParam().file), std::string::npos) << font->File();

        // The sizes from the font's own tables.
        FreeType freeType(font->File());
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(freeType.face, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(freeType.face, FT_SFNT_HHEA));
        ASSERT_TRUE(os2 && hhea);
        const int unitsPerEm = freeType.face->units_per_EM;
        const long span = os2->usWinAscent + os2->usWinDescent;
        const int cellHeight = (points * 96 + 36) / 72;
        const int pixels = static_cast<int>((cellHeight * unitsPerEm * 2L + span) / (2 * span));
        const int ascent = Rounded(os2->usWinAscent, pixels, unitsPerEm);
        const int descent = Rounded(os2->usWinDescent, pixels, unitsPerEm);
        const int gap =
            std::max(0, Rounded(hhea->Line_Gap - (span - (hhea->Ascender - hhea->Descender)), pixels, unitsPerEm));
        ASSERT_EQ(FT_Set_Pixel_Sizes(freeType.face, 0, static_cast<FT_UInt>(pixels)), 0);

        const std::string path = qor::test::ScratchFolder() + "table.s";
        const CharacterSelection selection = ParseCharacterPattern("\\x20..\\x7E\\xA0..\\xFF");
        const ExportFontOutcome outcome = ExportFont(*font, path, description, selection);
        ASSERT_EQ(outcome.result, ExportFontResult::Written) << outcome.reason;
        std::ifstream file(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

        char header[160];
        std::snprintf(header, sizeof header,
                      "; Height %d, Ascent %d, Descent %d\r\n; Internal %d, External %d, MaxWidth %d\r\n",
                      ascent + descent, ascent, descent, ascent + descent - pixels, gap,
                      Rounded(hhea->advance_Width_Max, pixels, unitsPerEm));
        EXPECT_NE(text.find(header), std::string::npos) << header;

        const int rows = ascent + descent + 1;
        const std::map<int, TableGlyph> table = ReadTable(text, 0x20, rows);
        ASSERT_EQ(table.size(), 0xFFu - 0x20u + 1u);
        for (const auto& [code, glyph] : table) {
            if (!selection.Contains(code)) {
                continue;
            }
            SCOPED_TRACE(code);
            ASSERT_EQ(FT_Load_Char(freeType.face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO),
                      0);
            const FT_GlyphSlot slot = freeType.face->glyph;
            EXPECT_EQ(glyph.extentWidth, (slot->advance.x + 32) >> 6);
            // FreeType's bitmap under the ascent, pen at column 1, within the columns the table keeps.
            std::vector<std::vector<bool>> expected = glyph.ink;
            for (auto& row : expected) {
                std::fill(row.begin(), row.end(), false);
            }
            for (unsigned y = 0; y < slot->bitmap.rows; ++y) {
                for (unsigned x = 0; x < slot->bitmap.width; ++x) {
                    const int column = 1 + slot->bitmap_left + static_cast<int>(x);
                    const int row = ascent - slot->bitmap_top + static_cast<int>(y);
                    const unsigned char byte =
                        slot->bitmap.buffer[y * static_cast<unsigned>(slot->bitmap.pitch) + x / 8];
                    if ((byte & (0x80 >> (x % 8))) != 0 && row >= 0 && row < rows && column >= 0 &&
                        column < static_cast<int>(expected[0].size())) {
                        expected[static_cast<size_t>(row)][static_cast<size_t>(column)] = true;
                    }
                }
            }
            EXPECT_EQ(glyph.ink, expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DejaVu, FreeTypeGlyphs,
                         ::testing::Values(FontCase{"DejaVu Sans", "DejaVuSans.ttf", "Sans"},
                                           FontCase{"DejaVu Sans Mono", "DejaVuSansMono.ttf", "SansMono"}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// The family has no bold and no italic face: both are drawn from its regular outline. Its em
// square is small for its ascent and descent, hence the large size.
TEST(FreeTypeFonts, BoldAndItalicAreSynthesisedWhenTheFamilyLacksThem) {
    const char* family = "DejaVu Math TeX Gyre";
    std::string error;
    auto draw = [&](int weight, bool italic, int& rowsWithInk, int& topLeft, int& bottomLeft, int& inkColumns) {
        const std::unique_ptr<FreeTypeRasterFont> font =
            FreeTypeRasterFont::Open({family, FontCharacterSet::Ansi, 150, weight, italic}, error);
        ASSERT_TRUE(font) << error;
        EXPECT_EQ(font->Metrics().weight, weight == 700 ? 700 : 400);
        GlyphCell cell(128, font->Metrics().height + 1);
        ASSERT_TRUE(font->Draw('l', 1, cell, error)) << error;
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
