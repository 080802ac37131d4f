// Bitmap and font tables read back from the editor: the cases of the table format as a table,
// round trips through the writers (and through Glyphkiln's export with a real font), and damaged
// selections, which must give messages and never read outside the buffer.
#include <gtest/gtest.h>

#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/MutationFuzz.h"
#include "tests/tools/ImporterTestImages.h"
#include "tests/tools/support/LineVectorEditor.h"
#include "tools/images/BitmapTableWriter.h"
#include "tools/images/FontReimporter.h"
#include "tools/images/FontTableWriter.h"
#include "tools/images/ImageReimporter.h"
#include "tools/images/ImporterOpening.h"
#include "tools/images/ImporterState.h"
#include "tools/images/PictureEditing.h"

using namespace qor;
using namespace qor::tools;
using qor::test::LineVectorEditor;
using qor::test::MakePicture;

namespace {

// A Glyphkiln table of 'A' to 'C': 'A' three ink rows from row 1, 'B' shares its data, 'C' has none.
std::string FontHead(const std::string& range = "65,67") {
    return "_Tiny:\t; Tiny, 8\n"
           "\tPUBLIC\t_Tiny\n"
           "\tdb\t8,6\t; Height, Ascent\n"
           "\tdb\t" +
           range +
           "\t; Chars from .. to\n"
           "\tdb\t0,0\t; Leading internal, external\n"
           "\tdw\t6\t; Font Name Offset\n"
           "\tdd\tFONT$GLYPHS\n"
           "\tdb\t'Tiny',0\n"
           "\tsegment\tCONSTUPPER\n"
           "FONT$GLYPHS:\n"
           "\t; Character-Table: PixelWidth:LowByte, TypographicExtent:HighByte, Offset:WORD\n";
}

// Offsets count 16-bit words from FONT$GLYPHS. Three glyphs with two words each fill words 0 to 5,
// so the data of 'A' starts at word 6, and offset 0 marks a glyph without data. In 0x0605 the low
// byte 5 is the pixel width and the high byte 6 the extent. The line "1, 3" means one blank row,
// then three stored rows.
const std::string NumericFont = FontHead() + "\tdw\t 0x0605,    6,  0x0605,    6,  0x0004,    0\t ; 'A' 'B' 'C'\n"
                                             "\t; Character-Images (6 Bytes)\n"
                                             "\tdb\t1, 3\t;  'A'\n"
                                             "\tdb\t0x80,0x40,0x20\n"
                                             "\tdb\t0 ;; align\n";

// Here the offsets are differences of labels, and both 'A' and 'B' name C$41, where 41 is the
// hexadecimal code of 'A'. WORDALIGN at the end of the data line does the work of the separate ";;
// align" line in NumericFont.
const std::string LabelFont = FontHead() +
                              "\tdw\t0x0605, C$41-FONT$GLYPHS, 0x0605, C$41-FONT$GLYPHS, 0x0004, 0\t; 'A' - 'C'\n"
                              "C$41:\n\tdb\t1, 3\t; 'A'\n"
                              "\tdb\t0x80, 0x40, 0x20, WORDALIGN\n";

struct Outcome {
    // True means that the selection was recognised as a font, not that it was read to the end; the
    // mode tells the two apart.
    bool taken = false;
    ImporterMode mode = ImporterMode::Pictures;
    std::vector<std::string> messages; // "caption: text"
};

// The prompt lives for one call, so the messages belong to this import alone. State and editor
// stay with the caller, who can go on to inspect the glyphs and the selection that the import left
// behind.
Outcome ImportFont(ImporterState& state, LineVectorEditor& editor) {
    ScriptedPrompt prompt;
    Outcome outcome;
    outcome.taken = FontReimporter(state, editor, prompt).Run();
    outcome.mode = state.mode;
    for (const auto& shown : prompt.Messages())
        outcome.messages.push_back(shown.caption + ": " + shown.text);
    return outcome;
}

// Any value other than 0 counts as blank. There is no bounds check, so x and y must lie within the
// picture.
bool Ink(const MemoryImage& image, int x, int y) {
    return PictureGetPixel(image, x, y) == 0;
}

} // namespace

// An index line must hold pairs of one style, numbers or labels, and as many pairs as the head's
// range. With the range 65,67 that makes three pairs, so two are reported as a mismatch. The range
// 127,128 fails because codes end at 0x7F. Bad data lines after a good index are reported one by
// one and the font still counts as complete, whereas a segment line there makes it incomplete.
TEST(Reimport, FontCases) {
    struct Case {
        const char* name;
        std::string text;
        ImporterMode mode;
        // Full texts in the order shown. The whole list is compared, so an additional message
        // fails the case as well.
        std::vector<std::string> messages;
    } cases[] = {
        {"numeric offsets", NumericFont, ImporterMode::Font, {}},
        {"label offsets", LabelFont, ImporterMode::Font, {}},
        {"last character 0x7F",
         FontHead("126,127") + "\tdw\t0x0004, 0, 0x0004, 0\t; '~' - 0x7F\n",
         ImporterMode::Font,
         {}},
        {"index beyond 0x7F",
         FontHead("127,128") + "\tdw\t0x0004, 0, 0x0004, 0\t; 0x7F - 0x80\n",
         ImporterMode::FontIncomplete,
         {"Font import failed: Glyph count exceeded"}},
        {"segment line after the data",
         NumericFont + "\tsegment\tCODE\n",
         ImporterMode::FontIncomplete,
         {"Unable to parse line: \tsegment\tCODE", "Unrecognized Font Format: \tsegment\tCODE"}},
        {"odd number of pieces",
         FontHead() + "\tdw\t0x0605, 6, 0x0605\t; 'A'\n",
         ImporterMode::FontIncomplete,
         {"Unable to interpret Font: \tdw\t0x0605, 6, 0x0605\t; 'A'"}},
        {"styles mixed",
         FontHead() + "\tdw\t0x0605, 6, 0x0605, C$41-FONT$GLYPHS, 4, 0\t; x\n",
         ImporterMode::FontIncomplete,
         {"Unable to interpret Font: \tdw\t0x0605, 6, 0x0605, C$41-FONT$GLYPHS, 4, 0\t; x"}},
        {"too few glyphs",
         FontHead() + "\tdw\t0x0605, 0, 0x0605, 0\t; x\n",
         ImporterMode::FontIncomplete,
         {"Unable to import font: Glyph Count mismatch in Glyph Index"}},
        {"unknown label and bad values go on",
         LabelFont + "C$7E:\n\tdw\t0x10000x\n\tdb\t1, zz\n",
         ImporterMode::Font,
         {"Unreferenced Label: C$7E:", "Unable to parse DW line: \tdw\t0x10000x",
          "Unable to parse DB line: \tdb\t1, zz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImporterState state;
        LineVectorEditor editor(c.text);
        const Outcome outcome = ImportFont(state, editor);
        // Once the head is recognised the selection is claimed, even if the import then fails;
        // NotAFont covers the selections that are turned down.
        EXPECT_TRUE(outcome.taken);
        EXPECT_EQ(outcome.mode, c.mode);
        EXPECT_EQ(outcome.messages, c.messages);
    }
}

TEST(Reimport, NumericAndLabelFontsGiveTheSameGlyphs) {
    for (const std::string& text : {NumericFont, LabelFont}) {
        ImporterState state;
        LineVectorEditor editor(text);
        ASSERT_TRUE(ImportFont(state, editor).taken);
        ASSERT_EQ(state.mode, ImporterMode::Font);
        EXPECT_EQ(state.fontLabel, "FONT$GLYPHS");
        EXPECT_EQ(state.font.height, 8);
        EXPECT_EQ(state.font.ascent, 6);
        const GlyphEntry& a = state.Glyphs()['A'];
        const GlyphEntry& b = state.Glyphs()['B'];
        const GlyphEntry& c = state.Glyphs()['C'];
        EXPECT_EQ(a.pixelWidth, 5);
        EXPECT_EQ(a.extent, 6);
        // A shared glyph keeps its own widths but takes the label of the glyph whose data it uses,
        // and its picture stays null. Code that needs its pixels has to go to the other entry.
        EXPECT_TRUE(b.shared);
        EXPECT_EQ(b.label, a.label);
        EXPECT_EQ(b.image, nullptr);
        // 'A' and the empty 'C' (16 x font height) have pictures.
        ASSERT_EQ(state.Images().size(), 2u);
        ASSERT_NE(a.image, nullptr);
        ASSERT_NE(c.image, nullptr);
        EXPECT_EQ((*c.image)->biWidth, 16);
        EXPECT_EQ(PictureRows(*c.image), 8);
        EXPECT_EQ(a.image->getFilename(), "A - Glyph 0x41");
        // The picture is wider than the glyph, so the pixel width of 5 has to be carried along
        // separately.
        EXPECT_EQ(a.image->getGlyphWidth(), 5);
        EXPECT_TRUE(a.image->isImported());
        // The three data bytes form a diagonal: row 1 holds 0x80, which is x 0, row 2 holds 0x40,
        // which is x 1, and row 3 holds 0x20, which is x 2. The loop also covers the columns past
        // the pixel width, which must stay blank.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(Ink(*a.image, x, y), y >= 1 && y <= 3 && x == y - 1) << x << "," << y;
        // The selection runs from the first index line to the end of the text.
        EXPECT_EQ(editor.selectedFirst, 11);
        EXPECT_EQ(editor.selectedLast, editor.LineCount() - 1);
        EXPECT_TRUE(editor.selectedToLineEnd);
    }
}

// Two index pairs take words 0 to 3, so 'A' starts at word 4. Its two counts and one row make 3
// bytes; the align byte rounds them up to 4 bytes, or 2 words, and 'B' starts at word 6 as its
// index entry says. Without that byte the lookup for 'B' would begin one byte too late in the
// data.
TEST(Reimport, AlignLinesPadTheData) {
    // 'A' has one ink row: ";; align" adds the byte that puts 'B''s data at word offset 10.
    const std::string text = FontHead("65,66") + "\tdw\t 0x0005,    4,  0x0005,   6\t ; 'A' 'B'\n"
                                                 "\tdb\t0, 1\t;  'A'\n\tdb\t0x80\n\tdb\t0 ;; align\n"
                                                 "\tdb\t0, 1\t;  'B'\n\tdb\t0x40, WORDALIGN\n";
    ImporterState state;
    LineVectorEditor editor(text);
    ASSERT_TRUE(ImportFont(state, editor).taken);
    ASSERT_EQ(state.mode, ImporterMode::Font);
    EXPECT_TRUE(Ink(*state.Glyphs()['A'].image, 0, 0));
    EXPECT_TRUE(Ink(*state.Glyphs()['B'].image, 1, 0));
    // The row byte 0x40 sets x 1 and not x 0, so this pair of checks notices data read from the
    // wrong place.
    EXPECT_FALSE(Ink(*state.Glyphs()['B'].image, 0, 0));
}

// Both texts are turned down without a message. PrepareImporter accepts bitmap tables as well as
// fonts, and a good bitmap table must come in with no message shown.
TEST(Reimport, NotAFont) {
    for (const char* text : {"\tld\ta, 1\n\tret\n\tnop\n\tnop\n", "_x:\n\tdb\t1,1\n\tdb\t1,1\n\tdb\t1,1\n"}) {
        ImporterState state;
        LineVectorEditor editor(text);
        const Outcome outcome = ImportFont(state, editor);
        EXPECT_FALSE(outcome.taken) << text;
        EXPECT_TRUE(outcome.messages.empty());
    }
}

// The size stands twice, in the label's comment and in the first data line, and both must agree. A
// table needs its rows plus those two lines, so a height of 9 requires 11 lines. Each row's
// comment carries its number, counted from 0, and row words are expected in hexadecimal: 12 is
// refused where 0x8001 is read.
TEST(Reimport, ImageCases) {
    const std::string asmTable = "_logo:\t; 20 x 3\n"
                                 "\tdw\t20, 3, 10, 1\t; Width, Height, OriginX, OriginY\n"
                                 "\tdw\t0x8001, 0xF000\t; Row 0\n"
                                 "\tdw\t0x0000, 0x1000\t; Row 1\n"
                                 "\tdw\t0x0000, 0x0000\t; Row 2\n";
    struct Case {
        const char* name;
        std::string text;
        // False in each of these cases; the C form is covered by
        // BitmapTablesRoundTripInBothSyntaxes.
        bool cSyntax;
        std::vector<std::string> messages;
    } cases[] = {
        {"20-pixel rows", asmTable, false, {}},
        {"row number mismatch",
         [&] {
             // Works on a copy, because the unchanged table is read again after the loop. Row 2 is
             // the fifth line of the text, and the expected message counts lines from 1.
             std::string t = asmTable;
             t.replace(t.find("Row 2"), 5, "Row 3");
             return t;
         }(),
         false,
         {"Line Mismatch: \tdw\t0x0000, 0x0000\t; Row 3 in line 5"}},
        {"dimension mismatch",
         "_l:\t; 2 x 3\n\tdw\t2, 4, 1, 1\t; Width\n\tdw\t0\t; Row 0\n\n",
         false,
         {"Mismatch in dimension: Head: 2x3\r\nConfig: 2x4"}},
        {"truncated",
         "_l:\t; 2 x 9\n\tdw\t2, 9, 1, 4\t; Width\n\tdw\t0x0000\t; Row 0\n\n",
         false,
         {"Truncated Image: Only 5 available, 11 required"}},
        {"bad word",
         "_l:\t; 2 x 1\n\tdw\t2, 1, 1, 0\t; W\n\tdw\t12\t; Row 0\n\n",
         false,
         {"Unable to decode Word: 12 in line 3"}},
        {"bad head", "l = 1\n\tdw\t2, 1, 1, 0\t; W\n\n\n", false, {"Invalid Image Header: l = 1"}},
        {"too short",
         "_l:\t; 2 x 1\n\tdw\t2, 1, 1, 0\t; W\n",
         false,
         {"Invalid Image Selection: Please select at least three lines, starting with the label to import image"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImporterState state;
        state.cSyntax = c.cSyntax;
        LineVectorEditor editor(c.text);
        ScriptedPrompt prompt;
        const bool taken = ImageReimporter(state, editor, prompt, false).Run();
        std::vector<std::string> messages;
        for (const auto& shown : prompt.Messages())
            messages.push_back(shown.caption + ": " + shown.text);
        EXPECT_EQ(messages, c.messages);
        // Unlike a font, a faulty bitmap is refused as a whole: any message goes with a false
        // result and no picture is added to the state.
        EXPECT_EQ(taken, c.messages.empty());
        EXPECT_EQ(state.Images().size(), c.messages.empty() ? 1u : 0u);
    }
    // The 20-pixel rows: 16 pixels of the first word and the first 4 of the second.
    ImporterState state;
    // The highest bit of a word is its leftmost pixel. In row 0, 0x8001 sets x 0 and 15, and
    // 0xF000 sets x 16 to 19. In row 1, the 0x1000 of the second word is its fourth pixel, x 16 +
    // 3 = 19. The low 12 bits of the second word lie beyond the width of 20.
    LineVectorEditor editor(asmTable);
    ScriptedPrompt prompt;
    ASSERT_TRUE(ImageReimporter(state, editor, prompt, false).Run());
    const MemoryImage& image = *state.Images()[0];
    // The name comes from the label, without its leading underscore and colon.
    EXPECT_EQ(image.getFilename(), "logo");
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Ink(image, x, 0), x == 0 || x == 15 || x >= 16) << x;
    EXPECT_TRUE(Ink(image, 19, 1));
    EXPECT_FALSE(Ink(image, 18, 1));
    EXPECT_EQ(PictureGetPixel(image, 0, 2), 0x00FFFFFFu);
}

TEST(Reimport, BitmapTablesRoundTripInBothSyntaxes) {
    // A width of 21 needs two words a row and uses just 5 bits of the second, so the round trip
    // also covers a partly filled word.
    auto picture = MakePicture(
        21, 5, [](int x, int y) { return (x * 7 + y * 3) % 5 == 0; }, "/p/sprite.png");
    for (bool cSyntax : {false, true}) {
        for (bool inverted : {false, true}) {
            SCOPED_TRACE(std::string(cSyntax ? "C" : "asm") + (inverted ? " inverted" : ""));
            std::vector<std::unique_ptr<MemoryImage>> images;
            // The writer takes a list of owned pictures, so it gets a copy and the original
            // remains for the comparison below.
            images.push_back(std::make_unique<MemoryImage>(*picture));
            const std::string table = WriteBitmapTables(images, 128, inverted, cSyntax);
            const std::string source = "int before;\n" + table + "int after;\n";
            LineVectorEditor editor(source);
            editor.Select(cSyntax ? 4 : 6, cSyntax ? 12 : 13);
            ImporterState state;
            state.cSyntax = cSyntax;
            ScriptedPrompt prompt;
            // Writer and reader must get the same inverted flag, as it decides which bit value
            // stands for ink.
            ASSERT_TRUE(PrepareImporter(state, &editor, prompt, inverted));
            EXPECT_TRUE(prompt.Messages().empty());
            ASSERT_EQ(state.Images().size(), 1u);
            const MemoryImage& back = *state.Images()[0];
            EXPECT_EQ(back.getFilename(), "sprite");
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 21; ++x)
                    EXPECT_EQ(Ink(back, x, y), Ink(*picture, x, y)) << x << "," << y;
            // Embedding again replaces the table: one closing "};" in C, the text as before.
            const std::string again = WriteBitmapTables(state.Images(), 128, inverted, cSyntax);
            // Replace acts on the editor's current selection. Its selectedFirst is used again
            // below to find where the new table begins in the replaced text.
            const std::string replaced = editor.Replace(again);
            if (cSyntax) {
                // The first and the last match are at the same place unless a second closing was
                // left behind by the replacement.
                EXPECT_EQ(replaced.find("};"), replaced.rfind("};")) << replaced;
            }
            LineVectorEditor after(replaced);
            // Selects eight lines. In the assembler form a picture of five rows takes seven: the
            // label, the sizes and the rows.
            after.Select(editor.selectedFirst, editor.selectedFirst + 7);
            ImporterState second;
            second.cSyntax = cSyntax;
            ASSERT_TRUE(PrepareImporter(second, &after, prompt, inverted)) << replaced;
            ASSERT_EQ(second.Images().size(), 1u);
            // Compares the raw bytes with the first import, which was checked pixel by pixel
            // above, so a difference in unused bits or in the data's size would show as well.
            EXPECT_EQ(std::vector<uint8_t>(second.Images()[0]->pixels().begin(), second.Images()[0]->pixels().end()),
                      std::vector<uint8_t>(back.pixels().begin(), back.pixels().end()));
        }
    }
}

// The import starts from numeric offsets, but the writer emits label differences, so the second
// import reads the other style. This covers both the change of style and the data shared by 'A'
// and 'B'.
TEST(Reimport, FontEmbedAndReimportKeepsTheGlyphs) {
    ImporterState state;
    LineVectorEditor editor(NumericFont);
    ASSERT_TRUE(ImportFont(state, editor).taken);
    const std::string embedded = WriteFontTable(state);
    const std::string replaced = editor.Replace(embedded);
    EXPECT_NE(replaced.find("C$41-FONT$GLYPHS"), std::string::npos) << replaced;
    ImporterState second;
    LineVectorEditor again(replaced);
    ASSERT_TRUE(ImportFont(second, again).taken);
    ASSERT_EQ(second.mode, ImporterMode::Font) << replaced;
    for (int code = 'A'; code <= 'C'; ++code) {
        const GlyphEntry& before = state.CountingEntry(code);
        const GlyphEntry& after = second.CountingEntry(code);
        EXPECT_EQ(after.pixelWidth, before.pixelWidth);
        EXPECT_EQ(after.extent, before.extent);
        // A missing picture is accepted if it is missing on both sides. Asserting this first also
        // means that the test of before.image below is enough to dereference both.
        ASSERT_EQ(after.image != nullptr, before.image != nullptr);
        if (before.image) {
            EXPECT_EQ(std::vector<uint8_t>(after.image->pixels().begin(), after.image->pixels().end()),
                      std::vector<uint8_t>(before.image->pixels().begin(), before.image->pixels().end()));
        }
    }
}

// Nothing is asserted about the results, since a damaged table may be refused or partly read; the
// test is that reading and writing it again run to the end. The seeds are valid tables of the
// three kinds, and the dictionary adds the format's own words and the limits 255 and 65535, so
// that many inputs get past the first checks.
TEST(Reimport, DamagedSelectionsStayInBounds) {
    qor::test::MutationFuzzOptions options;
    options.iterations = 3000;
    options.maxLength = 1200;
    options.dictionary = {"\tdw\t", "\tdb\t",       "0x", ", ", "WORDALIGN", "; Row ",
                          "C$41",   "-FONT$GLYPHS", ":",  "\n", "65535",     "255"};
    const std::string bitmap = "_l:\t; 20 x 2\n\tdw\t20, 2, 10, 1\t; W\n\tdw\t0x8001, 0xF000\t; Row 0\n"
                               "\tdw\t0x0000, 0x1000\t; Row 1\n";
    qor::test::RunMutationFuzz({NumericFont, LabelFont, bitmap}, options, [](std::string_view text) {
        for (bool cSyntax : {false, true}) {
            ImporterState state;
            state.cSyntax = cSyntax;
            // The braces matter: with round brackets this line would declare a function named
            // editor. The text is also copied out of the view, so the editor holds a string of its
            // own.
            LineVectorEditor editor{std::string(text)};
            ScriptedPrompt prompt;
            // The syntax flag doubles as the inverted flag, so the two passes exercise both values
            // of each. The result is ignored on purpose.
            PrepareImporter(state, &editor, prompt, cSyntax);
            // A font that was given up half way is not in Font mode and goes to the bitmap writer,
            // with whatever pictures the state holds by then.
            if (state.mode == ImporterMode::Font)
                WriteFontTable(state);
            else
                WriteBitmapTables(state.Images(), 128, false, cSyntax);
        }
    });
}

// The result of PrepareImporter says whether to open the dialog, not whether something was
// imported. True therefore covers an empty start as well, and false is kept for a selection long
// enough to be a table that proves to be neither kind.
TEST(ToolsCommandsImageImporter, SelectionDecidesWhetherTheDialogOpens) {
    ScriptedPrompt prompt;
    {
        // Font data selected: the importer opens with the font.
        ImporterState state;
        LineVectorEditor editor(NumericFont);
        EXPECT_TRUE(PrepareImporter(state, &editor, prompt, false));
        EXPECT_EQ(state.mode, ImporterMode::Font);
    }
    {
        // Plain code: neither a font nor a picture, the dialog does not open.
        ImporterState state;
        // Five lines of code are enough to be tried as a table, so it is the content that is
        // refused here, not the length.
        LineVectorEditor editor("\tld\ta, 1\n\tret\n\tnop\n\tnop\n\tnop\n");
        EXPECT_FALSE(PrepareImporter(state, &editor, prompt, false));
        EXPECT_TRUE(state.Images().empty());
    }
    {
        // A short selection or no view: the dialog opens empty.
        ImporterState state;
        LineVectorEditor editor(NumericFont);
        // Shrinks the selection to part of the first line. The text behind it is still a complete
        // font, which shows that the importer goes by the selection and not by the whole text.
        editor.Select(0, 0, 9);
        EXPECT_TRUE(PrepareImporter(state, &editor, prompt, false));
        // A null editor is allowed and must leave the state as it was. The same state serves both
        // calls, so the checks below hold for the two together.
        EXPECT_TRUE(PrepareImporter(state, nullptr, prompt, false));
        EXPECT_EQ(state.mode, ImporterMode::Pictures);
        EXPECT_TRUE(state.Images().empty());
    }
}
