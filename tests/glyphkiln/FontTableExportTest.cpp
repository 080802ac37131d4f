// The font-table export with a made-up font: the index, the measured widths and sizes, the
// symbol names, the whole text against a golden table, and the refusals.
#include "glyphkiln/FontTableExport.h"
#include "tests/glyphkiln/support/FakeRasterFont.h"
#include "tests/support/FixturePath.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qor::glyphkiln {
namespace {

using test::Block;
using test::FakeGlyph;
using test::FakeRasterFont;

// The lines from the character table's heading to the glyph data's heading.
std::vector<std::string> IndexLines(const std::string& text) {
    std::vector<std::string> index;
    bool inIndex = false;
    for (const std::string& line : qor::test::SplitCrLfLines(text)) {
        if (line.find("Character-Images") != std::string::npos) {
            break;
        }
        if (inIndex) {
            index.push_back(line);
        }
        inIndex = inIndex || line.find("Character-Table") != std::string::npos;
    }
    return index;
}

std::string Table(const FakeRasterFont& font, const std::string& pattern, const std::string& path = "font.s") {
    FontDescription description{"Fake Sans", FontCharacterSet::Ansi, 12, 0, false};
    std::string text;
    const ExportFontOutcome outcome = FormatFontTable(font, path, description, ParseCharacterPattern(pattern), text);
    EXPECT_EQ(outcome.result, ExportFontResult::Written) << outcome.reason;
    return text;
}

FakeRasterFont Digits() {
    FakeRasterFont font;
    for (int code = '0'; code <= '9'; ++code) {
        font.glyphs[code] = Block(6, 2, 4, 7);
    }
    return font;
}

TEST(FontTable, DigitsGiveThreeIndexLinesWithOffsetsFromTwenty) {
    const std::vector<std::string> index = IndexLines(Table(Digits(), "0..9"));
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[0], "\tdw\t 0x0605,   20,  0x0605,   25,  0x0605,   30,  0x0605,   35\t ;  '0' '1' '2' '3'");
    EXPECT_EQ(index[2], "\tdw\t 0x0605,   60,  0x0605,   65\t ;  '8' '9'");
    const std::string text = Table(Digits(), "0..9");
    EXPECT_NE(text.find("\tdb\t48,57\t; Chars from .. to\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t; Character-Images (70 Bytes)\r\n"), std::string::npos);
}

TEST(FontTable, SpaceWithoutInkHasItsWidthAndNoData) {
    FakeRasterFont font;
    font.glyphs[' '] = FakeGlyph{5, 0, {}};
    font.glyphs['!'] = Block(3, 1, 1, 8);
    const std::string text = Table(font, " !");
    const std::vector<std::string> index = IndexLines(text);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0], "\tdw\t 0x0505,    0,  0x0302,    4\t ;  ' ' '!'");
    EXPECT_EQ(text.find("' '\r\n"), std::string::npos) << "a blank has no data block";
    EXPECT_NE(text.find("\tdb\t1, 8\t;  '!'\r\n"), std::string::npos);
}

// Sizes in words: a header word, then bytes (rounded up to words) or one word per row and strip.
TEST(FontTable, GlyphSizesInWords) {
    struct Case {
        int pictureWidth;
        int rows;
        int pixelWidth;
        int words;
        std::vector<std::string> data;
    };
    const std::vector<Case> cases = {
        {4, 7, 5, 5, {"\tdb\t0x78,0x78,0x78,0x78,0x78,0x78,0x78", "\tdb\t0 ;; align"}},
        {11, 10, 12, 11, {"\tdw\t0x7FF0,0x7FF0,0x7FF0,0x7FF0,0x7FF0,0x7FF0,0x7FF0,0x7FF0", "\tdw\t0x7FF0,0x7FF0"}},
        {7, 2, 8, 2, {"\tdb\t0x7F,0x7F"}},
        {20, 1, 21, 3, {"\tdw\t0x7FFF", "\tdw\t0xF800"}},
    };
    for (const Case& c : cases) {
        FakeRasterFont font;
        font.glyphs['A'] = Block(c.pixelWidth + 1, 1, c.pictureWidth, c.rows);
        const std::string text = Table(font, "A");
        const std::vector<std::string> lines = qor::test::SplitCrLfLines(text);
        SCOPED_TRACE(c.pixelWidth);
        EXPECT_NE(text.find("\t; Character-Images (" + std::to_string(2 + c.words) + " Bytes)"), std::string::npos);
        ASSERT_GE(lines.size(), c.data.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.data.size()), lines.end()), c.data);
        char entry[32];
        std::snprintf(entry, sizeof entry, "0x%02X%02X,    2", c.pixelWidth + 1, c.pixelWidth);
        EXPECT_NE(text.find(entry), std::string::npos) << entry;
    }
}

TEST(FontTable, UnselectedCodesInTheRangeHaveZeroEntries) {
    const std::vector<std::string> index = IndexLines(Table(Digits(), "0..37..9"));
    ASSERT_EQ(index.size(), 3u);
    EXPECT_EQ(index[1], "\tdw\t 0x0000,    0,  0x0000,    0,  0x0000,    0,  0x0605,   40\t ;  '4' '5' '6' '7'");
}

// A bold font's extents are one wider.
TEST(FontTable, BoldWidensExtents) {
    FakeRasterFont font;
    font.metrics.weight = 700;
    font.glyphs['g'] = Block(6, 7, 4, 3);
    const std::string text = Table(font, "g");
    EXPECT_EQ(IndexLines(text)[0], "\tdw\t 0x0705,    2\t ;  'g'");
    EXPECT_NE(text.find("\tdb\t7, 3\t;  'g'\r\n"), std::string::npos);
}

// Ink beyond the font's cell is kept whole: an accent above the ascent and a tail below the
// descent grow the cell (and the header's height, ascent, descent and internal leading with it),
// a hook left of the pen moves every glyph's pen right by as much, and ink right of the extent's
// last 16-column group widens that glyph's data.
TEST(FontTable, InkBeyondTheFontsCellIsKept) {
    FakeRasterFont font;                                        // height 10, ascent 8, descent 2, internal leading 1
    font.glyphs['A'] = FakeGlyph{6, -2, {"..#", "#.#", "###"}}; // two rows above the ascent
    font.glyphs['B'] = FakeGlyph{5, 7, {"..#", "..#", "##.", "#.."}, -2}; // two columns left of the pen, one row below
    font.glyphs['C'] = FakeGlyph{14, 3, {"################"}};            // past the extent's one group
    font.glyphs['D'] = Block(3, 3, 1, 5);
    const std::string text = Table(font, "A..D");
    EXPECT_NE(text.find("; Height 13, Ascent 10, Descent 3\r\n; Internal 4, External 0"), std::string::npos) << text;
    EXPECT_NE(text.find("\tdb\t13,10\t; Height, Ascent\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tdb\t4,0\t; Leading internal, external\r\n"), std::string::npos);
    // The pen at column 2: 'A' from column 2, 'B' from column 0, 'C' to column 17, 'D' at column 2;
    // the baseline under row 9.
    const std::vector<std::string> index = IndexLines(text);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0], "\tdw\t 0x0605,    8,  0x0503,   11,  0x0E12,   14,  0x0303,   17\t ;  'A' 'B' 'C' 'D'");
    EXPECT_NE(text.find("\t; Character-Images (21 Bytes)\r\n"), std::string::npos);
    const std::vector<std::string> lines = qor::test::SplitCrLfLines(text);
    auto dataOf = [&](const std::string& name) {
        std::vector<std::string> data;
        auto line = std::find(lines.begin(), lines.end(), name);
        EXPECT_NE(line, lines.end()) << name;
        for (++line; line != lines.end() && line->rfind("\td", 0) == 0 && line->find(";  '") == std::string::npos;
             ++line) {
            data.push_back(*line);
        }
        return data;
    };
    EXPECT_EQ(dataOf("\tdb\t0, 3\t;  'A'"), (std::vector<std::string>{"\tdb\t0x08,0x28,0x38", "\tdb\t0 ;; align"}));
    EXPECT_EQ(dataOf("\tdb\t9, 4\t;  'B'"), (std::vector<std::string>{"\tdb\t0x20,0x20,0xC0,0x80"}));
    EXPECT_EQ(dataOf("\tdb\t5, 1\t;  'C'"), (std::vector<std::string>{"\tdw\t0x3FFF", "\tdw\t0xC000"}));
    EXPECT_EQ(dataOf("\tdb\t5, 5\t;  'D'"),
              (std::vector<std::string>{"\tdb\t0x20,0x20,0x20,0x20,0x20", "\tdb\t0 ;; align"}));
}

TEST(FontTable, SymbolNamesFromTheFileName) {
    EXPECT_EQ(FontSymbolName("/tmp/out/12pt font.s"), "_12pt_font");
    EXPECT_EQ(FontSymbolName("big-font.v2.s"), "big_font");
    EXPECT_EQ(FontSymbolName("Small"), "Small");
    const std::string text = Table(Digits(), "0", "fonts/12pt font.s");
    EXPECT_NE(text.find(";   extern const _BWBLT_FONT _12pt_font;\r\n"), std::string::npos);
    EXPECT_NE(text.find("__12PT_FONT:\t; Fake Sans, 12\r\n\tPUBLIC\t__12PT_FONT\r\n"), std::string::npos);
    // Ten characters and the zero would end mid-word: a second zero pads it.
    EXPECT_NE(text.find("\tdb\t'_12PT_FONT',0,0\r\n"), std::string::npos);
    EXPECT_NE(Table(Digits(), "0", "abc.s").find("\tdb\t'ABC',0\r\n"), std::string::npos);
}

// Printable codes (DEL included) are named by themselves, the others by number; a selected
// blank, an unselected code, a narrow and a wide glyph, an index line that ends early.
TEST(FontTable, WholeTableEqualsTheGoldenTable) {
    FakeRasterFont font;
    font.metrics = FontMetrics{13, 10, 3, 2, 1, 17, 400};
    font.glyphs['~'] = Block(2, 2, 1, 3);
    font.glyphs['}'] = FakeGlyph{17, 3, {"#...#....#...#...#", ".#..#....#..#...#", "..##.#..#.##...#"}};
    font.glyphs[0x81] = FakeGlyph{7, 1, {"...#", "..#", "", "####", "#..#", "####", "#", "####"}};
    std::string text;
    FontDescription description{"Fake Sans", FontCharacterSet::Ansi, 10, 0, false};
    CharacterSelection selection = ParseCharacterPattern("}..\\x7F\\x81");
    ASSERT_EQ(FormatFontTable(font, "golden.s", description, selection, text).result, ExportFontResult::Written);
    EXPECT_EQ(text, qor::test::ReadFileBytes(qor::test::FixturePath("golden.s")));
}

TEST(FontTable, ExportReplacesTheFileWithTheTable) {
    const std::string path = qor::test::ScratchFolder() + "digits.s";
    std::ofstream(path) << "old";
    const FakeRasterFont font = Digits();
    const FontDescription description{"Fake Sans", FontCharacterSet::Ansi, 12, 0, false};
    const ExportFontOutcome outcome = ExportFont(font, path, description, ParseCharacterPattern("0..9"));
    EXPECT_EQ(outcome.result, ExportFontResult::Written);
    EXPECT_EQ(qor::test::ReadFileBytes(path), Table(font, "0..9", path));
}

// Seventeen glyphs of 4065 words after one of 459 words and the 18-entry index: the last glyph
// starts at word 65535, the last an index entry's offset word holds. One more row in the first
// glyph moves it past that, and the table is refused.
TEST(FontTable, GlyphOffsetsReachTheLastWordOfTheIndexEntry) {
    FakeRasterFont font;
    font.metrics.height = 254;
    for (int code = 'B'; code <= 'R'; ++code) {
        font.glyphs[code] = Block(250, 0, 250, 254);
    }
    const FontDescription description{"Fake Sans", FontCharacterSet::Ansi, 12, 0, false};
    for (const int firstRows : {229, 230}) {
        SCOPED_TRACE(firstRows);
        font.glyphs['A'] = Block(32, 0, 31, firstRows);
        std::string text;
        const ExportFontOutcome outcome =
            FormatFontTable(font, "large.s", description, ParseCharacterPattern("A..R"), text);
        if (firstRows == 229) {
            ASSERT_EQ(outcome.result, ExportFontResult::Written) << outcome.reason;
            const std::vector<std::string> index = IndexLines(text);
            ASSERT_EQ(index.size(), 5u);
            EXPECT_EQ(index[4], "\tdw\t 0xFAFB, 61470,  0xFAFB, 65535\t ;  'Q' 'R'");
            continue;
        }
        EXPECT_EQ(outcome.result, ExportFontResult::NoDrawingSurface);
        EXPECT_NE(outcome.reason.find("character 82 would start at word 65537"), std::string::npos) << outcome.reason;
        EXPECT_NE(outcome.reason.find("65535 (0xFFFF) words"), std::string::npos) << outcome.reason;
        EXPECT_TRUE(text.empty());
    }
}

// A glyph, its ink or a cell the table's bytes cannot hold, a font that fails, an empty selection and an
// unwritable file: each refused with its reason, and no table is left behind.
TEST(FontTable, RefusalsLeaveNoTable) {
    struct Case {
        const char* name;
        int extentWidth;
        int pictureWidth;
        int fontHeight;
        int failingCode;
        const char* pattern;
        std::string folder;
        ExportFontResult result;
        const char* reason;
    };
    const std::string folder = qor::test::ScratchFolder();
    const std::vector<Case> cases = {
        {"wide", 255, 2, 10, -1, "A", folder, ExportFontResult::NoDrawingSurface, "256 pixels wide"},
        {"tall", 5, 2, 256, -1, "A", folder, ExportFontResult::NoDrawingSurface, "256 pixels tall"},
        {"broken", 5, 2, 10, 'B', "A..C", folder, ExportFontResult::FontFailed, "character 66: broken glyph"},
        {"empty", 5, 2, 10, -1, "", folder, ExportFontResult::FontFailed, "no character"},
        {"inkBeyond255", 249, 255, 10, -1, "A", folder, ExportFontResult::NoDrawingSurface,
         "character 65 has ink 256 pixels wide"},
        {"unwritable", 5, 2, 10, -1, "A", folder + "missing/", ExportFontResult::FileNotWritten, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRasterFont font;
        font.metrics.height = c.fontHeight;
        font.metrics.weight = 700;
        font.glyphs['A'] = Block(c.extentWidth, 0, c.pictureWidth, 2);
        font.failingCode = c.failingCode;
        const std::string path = c.folder + c.name + ".s";
        const FontDescription description{"Fake Sans", FontCharacterSet::Ansi, 12, 700, false};
        const ExportFontOutcome outcome = ExportFont(font, path, description, ParseCharacterPattern(c.pattern));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
} // namespace qor::glyphkiln
