// The bitmap tables "Embed Sourcecode" writes for pictures, compared with golden texts written
// from the table format by hand; the one-bit rendering they are made from, rendered twice.
#include <gtest/gtest.h>

#include "common/SymbolName.h"
#include "tests/tools/ImporterTestImages.h"
#include "tools/images/BitmapTableWriter.h"
#include "tools/images/MonoBitmap.h"

using namespace qor;
using namespace qor::tools;
using qor::test::MakePicture;

namespace {

// Each call renders into a MonoBitmap of its own, so nothing of an earlier rendering can reach the
// text. A test that passes neither threshold nor inversion gets 128 and no inversion.
std::string Table(const MemoryImage& image, bool cSyntax, int threshold = 128, bool inverted = false) {
    MonoBitmap rendering;
    rendering.Render(image, threshold, inverted);
    std::string out;
    WriteBitmapTable(out, image, rendering, cSyntax);
    return out;
}

// Builds the 16 row lines of a picture whose only dark pixels lie on x == y. The leftmost pixel is
// the word's highest bit, so row 0 is 0x8000, row 1 is 0x4000 and row 15 is 0x0001. The three
// strings carry what differs between the two syntaxes: the text before the word, the comment sign
// and the separator after the word.
std::string DiagonalRows(const char* start, const char* mark, const char* afterWord) {
    std::string rows;
    for (int y = 0; y < 16; ++y) {
        // The longest line, that of a two-digit row, has 20 characters in either syntax, so 64
        // bytes leave snprintf nothing to cut off.
        char line[64];
        std::snprintf(line, sizeof line, "%s0x%04X%s\t%s Row %d\n", start, 0x8000u >> y, afterWord, mark, y);
        rows += line;
    }
    return rows;
}

} // namespace

TEST(BitmapTable, SixteenBySixteenInAssembler) {
    auto image = MakePicture(
        16, 16, [](int x, int y) { return x == y; }, "/pictures/diag.bmp");
    // The symbol drops the directory and the extension of the file name and gets a leading
    // underscore in assembler but none in the C declaration. The origin is half of each side, here
    // 8, 8.
    EXPECT_EQ(Table(*image, false), "; KELVO Bitmap of: /pictures/diag.bmp\n"
                                    "; Width: 16, Height: 16\n"
                                    "; To access from C use:\n"
                                    "; extern const _BWBLT_BITMAP diag; \n"
                                    "\tPUBLIC\t_diag\n"
                                    "_diag:\t; 16 x 16\n"
                                    "\tdw\t16, 16, 8, 8\t; Width, Height, OriginX, OriginY\n" +
                                        DiagonalRows("\tdw\t", ";", ""));
}

TEST(BitmapTable, SixteenBySixteenInC) {
    auto image = MakePicture(
        16, 16, [](int x, int y) { return x == y; }, "diag.png");
    // In C the word count is left to the initialiser, the symbol has no underscore, and a closing
    // line ends the array, which the assembler form does not have.
    EXPECT_EQ(Table(*image, true), "// KELVO Bitmap of: diag.png\n"
                                   "// Width: 16, Height: 16\n"
                                   "// Use _cptr32(diag) as an argument for _BwBlt_BitmapEx()\n"
                                   "const WORD diag[] = { // 16 x 16\n"
                                   "\t16, 16, 8, 8,\t// Width, Height, OriginX, OriginY\n" +
                                       DiagonalRows("\t", "//", ", ") + "\t};\n");
}

TEST(BitmapTable, SeventeenPixelsGiveTwoWordsAndNoBitsBeyondTheWidth) {
    // Column 16 dark in row 0 only; the word's other 15 bits hold no pixel and stay 0, with and
    // without inversion.
    auto image = MakePicture(
        17, 2, [](int x, int y) { return x == 16 && y == 0; }, "w17.bmp");
    // Column 16 is the first pixel of the second word and so its highest bit, 0x8000. The origin
    // rounds down: 17 / 2 gives 8 and 2 / 2 gives 1.
    const std::string plain = Table(*image, false);
    EXPECT_NE(plain.find("\tdw\t17, 2, 8, 1\t; Width, Height, OriginX, OriginY\n"
                         "\tdw\t0x0000, 0x8000\t; Row 0\n"
                         "\tdw\t0x0000, 0x0000\t; Row 1\n"),
              std::string::npos)
        << plain;
    // Inverting turns the 16 bright pixels of each row into 0xFFFF and swaps column 16: 0x0000 in
    // row 0, 0x8000 in row 1. A 0x7FFF or 0xFFFF in the second word would mean that bits beyond
    // the width had been inverted too.
    const std::string inverted = Table(*image, false, 128, true);
    EXPECT_NE(inverted.find("\tdw\t0xFFFF, 0x0000\t; Row 0\n\tdw\t0xFFFF, 0x8000\t; Row 1\n"), std::string::npos)
        << inverted;
    // The last word of a row has its comma as well, so rows can follow each other without a
    // special case.
    const std::string c = Table(*image, true);
    EXPECT_NE(c.find("\t0x0000, 0x8000, \t// Row 0\n\t0x0000, 0x0000, \t// Row 1\n\t};\n"), std::string::npos) << c;
}

TEST(BitmapTable, TwoPicturesAreSeparatedByOneEmptyLine) {
    std::vector<std::unique_ptr<MemoryImage>> images;
    images.push_back(MakePicture(
        2, 1, [](int x, int) { return x == 0; }, "a.bmp"));
    images.push_back(MakePicture(
        1, 1, [](int, int) { return true; }, "2b.bmp"));
    const std::string text = WriteBitmapTables(images, 128, false, false);
    // The empty line stands between the tables only: none comes before the first or after the
    // last.
    EXPECT_EQ(text, Table(*images[0], false) + "\n" + Table(*images[1], false));
    EXPECT_NE(text.find("0x8000\t; Row 0\n\n; KELVO Bitmap of: 2b.bmp\n"), std::string::npos) << text;
    // A symbol cannot start with a digit, so "2b" becomes "_2b"; the assembler prefix then adds
    // the second underscore.
    EXPECT_NE(text.find("\tPUBLIC\t__2b\n__2b:\t; 1 x 1\n"), std::string::npos) << text;
}

TEST(BitmapTable, ImportedPictureHasNoCommentsAndNoPublic) {
    auto image = MakePicture(
        3, 3, [](int x, int) { return x == 2; }, "logo");
    // The mark drops the heading comments and the PUBLIC line in assembler, and the heading
    // comments in C. The comments on the size, the origin and the rows stay. Column 2 is 0x8000 >>
    // 2, that is 0x2000.
    image->setImported(true);
    EXPECT_EQ(Table(*image, false), "_logo:\t; 3 x 3\n"
                                    "\tdw\t3, 3, 1, 1\t; Width, Height, OriginX, OriginY\n"
                                    "\tdw\t0x2000\t; Row 0\n"
                                    "\tdw\t0x2000\t; Row 1\n"
                                    "\tdw\t0x2000\t; Row 2\n");
    EXPECT_EQ(Table(*image, true), "const WORD logo[] = { // 3 x 3\n"
                                   "\t3, 3, 1, 1,\t// Width, Height, OriginX, OriginY\n"
                                   "\t0x2000, \t// Row 0\n"
                                   "\t0x2000, \t// Row 1\n"
                                   "\t0x2000, \t// Row 2\n"
                                   "\t};\n");
}

TEST(BitmapTable, ThresholdSeparatesOnTheSumOfTheColours) {
    // 100 + 100 + 100 = 300: dark at threshold 100 (not above 300), bright at 99.
    auto image = MakePicture(1, 1, [](int, int) { return true; });
    // Sets the three colour bytes of the only pixel and leaves its fourth byte as it was made.
    std::fill(image->pixels().begin(), image->pixels().begin() + 3, uint8_t{100});
    EXPECT_NE(Table(*image, false, 100).find("0x8000\t; Row 0"), std::string::npos);
    // The sum is compared with three times the threshold: 300 is above 3 * 99 = 297, so the pixel
    // is bright and its bit is 0.
    EXPECT_NE(Table(*image, false, 99).find("0x0000\t; Row 0"), std::string::npos);
}

TEST(BitmapTable, RenderingTwiceGivesTheSameBytes) {
    // A wide picture first leaves set bits all over the buffer; the small one must not see them.
    auto wide = MakePicture(100, 40, [](int, int) { return false; });
    auto small = MakePicture(9, 3, [](int x, int) { return x == 8; });
    MonoBitmap rendering;
    rendering.Render(*wide, 128, true);
    rendering.Render(*small, 128, false);
    // Copied out, because the next Render works on the same object and the comparison needs the
    // bytes as they are now.
    const std::vector<uint8_t> first(rendering.Bits().begin(), rendering.Bits().end());
    // Nine one-bit pixels need two bytes, and rows are padded to a multiple of four: 3 rows * 4
    // bytes = 12.
    ASSERT_EQ(first.size(), 12u);
    // The wide picture needs 16 bytes a row, 640 in all, and the small one 12, so both fit in this
    // capacity.
    EXPECT_EQ(rendering.Capacity(), 4096u);
    rendering.Render(*small, 128, false);
    EXPECT_EQ(std::vector<uint8_t>(rendering.Bits().begin(), rendering.Bits().end()), first);
    // Columns 0-7 bright, column 8 dark; the byte's unused bits and the row padding are 0.
    EXPECT_EQ(first, (std::vector<uint8_t>{0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0}));
    // Inverted, each written byte is complemented with its unused bits; the padding stays 0.
    rendering.Render(*small, 128, true);
    EXPECT_EQ(std::vector<uint8_t>(rendering.Bits().begin(), rendering.Bits().end()),
              (std::vector<uint8_t>{0x00, 0xFF, 0, 0, 0x00, 0xFF, 0, 0, 0x00, 0xFF, 0, 0}));
    EXPECT_EQ(rendering.Header().biSizeImage, 12u);
    EXPECT_EQ(rendering.Header().biBitCount, 1);
}

TEST(BitmapTable, SymbolFromFileName) {
    // The cases cover both kinds of path separator, a cut at the first dot of the name rather than
    // the last, a leading digit, and characters that C does not allow in a symbol, each replaced
    // by an underscore. The hex escape has to be followed by a character that is not a hex digit,
    // as the dot is, or the compiler would read on into it.
    struct Case {
        const char* name;
        const char* symbol;
    } cases[] = {{"C:\\pics\\logo.bmp", "logo"},
                 {"/home/u/my logo.v2.png", "my_logo"},
                 {"3d-arrow.png", "_3d_arrow"},
                 {"glyph\xE4.bmp", "glyph_"},
                 {"", ""},
                 {"noext", "noext"}};
    for (const Case& c : cases)
        EXPECT_EQ(SymbolFromFileName(c.name), c.symbol) << c.name;
}
