// The window's logic without a window: patterns and presets, the proposed file name, the size
// box, the stored placement, the settings, the font choice and the preview's layout.
#include "glyphkiln/CharacterSelection.h"
#include "glyphkiln/ExportFileName.h"
#include "glyphkiln/FontChoice.h"
#include "glyphkiln/FontList.h"
#include "glyphkiln/FreeTypeRasterFont.h"
#include "glyphkiln/GlyphkilnSettings.h"
#include "glyphkiln/PatternPresets.h"
#include "glyphkiln/PreviewLayout.h"
#include "glyphkiln/SizeList.h"
#include "glyphkiln/WindowPos.h"
#include "tests/glyphkiln/support/FakeRasterFont.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qor::glyphkiln {
namespace {

// Exercises the window's logic as plain functions, with values in and values out, and no window
// open. Most tests walk a table of cases; the settings tests go through a store or a file in a
// scratch folder, and one test reads the installed fonts. The preview tests use a fake font with
// known widths, so that positions can be worked out by hand: LayOutPreview places the glyphs on
// lines, and DrawPreview turns that layout into pixels. A layout can be drawn with another font as
// long as the widths agree.
TEST(GlyphkilnModel, PatternsSelectTheirCodes) {
    struct Case {
        std::string pattern;
        int count;
        int first;
        int last;
    };
    // A reversed range counts like a forward one and a repeated character once. "*" gives 0x100 -
    // 0x20 = 224 codes. An open range selects nothing, shown by first 255 above last 0. What
    // follows \x00 is not selected, so the B is missing, and \xG1 comes out as code 1.
    const std::vector<Case> cases = {
        {"0..9", 10, 0x30, 0x39},         {"9..0", 10, 0x30, 0x39}, {"*", 224, 0x20, 0xFF},
        {"\\x20..\\x7F", 96, 0x20, 0x7F}, {"aa", 1, 'a', 'a'},      {"a..", 0, 255, 0},
        {"\\x41\\x00B", 1, 'A', 'A'},     {"\\xG1", 1, 1, 1},
    };
    for (const Case& c : cases) {
        const CharacterSelection selection = ParseCharacterPattern(c.pattern);
        EXPECT_EQ(selection.count, c.count) << c.pattern;
        EXPECT_EQ(selection.first, c.first) << c.pattern;
        EXPECT_EQ(selection.last, c.last) << c.pattern;
    }
}

TEST(GlyphkilnModel, PresetsAndTheirCounts) {
    EXPECT_EQ(ParseCharacterPattern(PresetPattern(0)).count, 10);
    // The second preset runs from \x20 to \x5F, which is 0x60 - 0x20 = 64 codes; the third goes on
    // to \x7F and has 96.
    EXPECT_EQ(ParseCharacterPattern(PresetPattern(1)).count, 64);
    EXPECT_EQ(ParseCharacterPattern(PresetPattern(2)).count, 96);
    // Closing the list with no entry selected gives the complete set.
    EXPECT_EQ(PresetPattern(-1), "\\x20..\\x7F");
}

// Every entry is reached with the arrow keys from whatever the box holds.
TEST(GlyphkilnModel, ArrowKeysStepThroughThePresets) {
    struct Case {
        std::string text;
        int step;
        int preset;
    };
    // Steps stop at the ends: up from 0 stays 0 and down from 2 stays 2. A text that is no preset
    // starts at the first entry going forward and at the last going back. A preset's name counts
    // like its pattern, so "Uppercase ASCII" steps from 1 to 2.
    const std::vector<Case> cases = {
        {"0..9", 1, 1},
        {"\\x20..\\x5F", 1, 2},
        {"\\x20..\\x7F", 1, 2},
        {"\\x20..\\x7F", -1, 1},
        {"\\x20..\\x5F", -1, 0},
        {"0..9", -1, 0},
        {"Uppercase ASCII", 1, 2},
        {"A..Z", 1, 0},
        {"A..Z", -1, 2},
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SteppedPreset(c.text, c.step), c.preset) << c.text << " " << c.step;
    }
}

TEST(GlyphkilnModel, ProposedExportName) {
    // Weight 700 adds a "b" after the size. The italic font below gets no letter, and its reserved
    // characters turn into underscores just as the blanks do here.
    EXPECT_EQ(ProposedExportName({"Times New Roman", FontCharacterSet::Ansi, 12, 700, false}), "Times_New_Roman12b");
    EXPECT_EQ(ProposedExportName({"A?B:C*D\"E&F/G\\H", FontCharacterSet::Ansi, 8, 0, true}), "A_B_C_D_E_F_G_H8");
}

TEST(GlyphkilnModel, SizeBoxEntries) {
    const std::vector<std::string> standard = SizeEntries("12");
    ASSERT_EQ(standard.size(), 22u);
    EXPECT_EQ(standard.front(), "6");
    EXPECT_EQ(standard.back(), "48");
    EXPECT_EQ(PrefixSelection(standard, "12"), 3u);

    const std::vector<std::string> typed = SizeEntries("13");
    ASSERT_EQ(typed.size(), 23u);
    // A size that is not in the list goes behind the last entry and is not sorted in, so 13
    // follows 48 at index 22.
    EXPECT_EQ(typed[21], "48");
    EXPECT_EQ(typed[22], "13");
    EXPECT_EQ(PrefixSelection(typed, "13"), 22u);
    // Only an exact match counts as present.
    EXPECT_EQ(SizeEntries("012").back(), "012");
    EXPECT_EQ(PrefixSelection(standard, "5"), std::nullopt);
}

TEST(GlyphkilnModel, SizeText) {
    // Leading blanks and a plus sign are accepted, and reading stops at the first character that
    // is no digit, so " 14pt" is 14. The accepted range is 1 to 999. The twenty-digit number must
    // be refused and not wrap round into that range.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"12", 12},
        {" 14pt", 14},
        {"+9", 9},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"-12", std::nullopt},
        {"x", std::nullopt},
        {"999", 999},
        {"1000", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(PointSizeOfText(text), size) << text;
    }
}

TEST(GlyphkilnModel, WindowPosRoundTripAndOnScreenCheck) {
    // The rectangle has negative coordinates, as on a display left of the first one, so the round
    // trip also covers the minus signs. The nine numbers are the show state, the four edges and
    // two points.
    const WindowPos pos{ShowMaximized, {-1700, 40, -900, 640}, -32000, -32000, -8, -8};
    const std::string text = FormatWindowPos(pos);
    EXPECT_EQ(text, "3,-1700,40,-900,640,-32000,-32000,-8,-8");
    EXPECT_EQ(ParseWindowPos(text), pos);

    // The second display covers x from -1920 to 0, which takes in the window's -1700 to -900.
    // Without it the same text lies wholly outside.
    const std::vector<WindowRect> twoDisplays = {{0, 0, 1920, 1080}, {-1920, 0, 0, 1080}};
    const std::vector<WindowRect> oneDisplay = {{0, 0, 1920, 1080}};
    // A window on a second display left of the first is restored there.
    EXPECT_EQ(RestoredWindowRect(text, twoDisplays), (WindowRect{-1700, 40, -900, 640}));
    // Off every display it is not restored, and the window opens where the toolkit puts it.
    EXPECT_EQ(RestoredWindowRect(text, oneDisplay), std::nullopt);
    EXPECT_EQ(RestoredWindowRect("1,5000,5000,5600,5400,0,0,0,0", oneDisplay), std::nullopt);
    EXPECT_EQ(RestoredWindowRect("1,100,100,100,400,0,0,0,0", oneDisplay), std::nullopt) << "empty rectangle";
    // Semicolons are read as separators too, although FormatWindowPos writes commas.
    EXPECT_EQ(RestoredWindowRect("1;10;20;500;400;0;0;0;0", oneDisplay), (WindowRect{10, 20, 500, 400}));

    // Too few fields, a negative show state, an empty field, a trailing letter and a number too
    // large for its field each make the whole text unreadable; no part of it is used.
    for (const char* unreadable : {"", "1,2,3", "-1,0,0,10,10,0,0,0,0", "1,,0,10,10,0,0,0,0", "1,0,0,10,10,0,0,0,x",
                                   "1,0,0,99999999999,10,0,0,0,0", "garbage"}) {
        EXPECT_EQ(ParseWindowPos(unreadable), std::nullopt) << unreadable;
        EXPECT_EQ(RestoredWindowRect(unreadable, oneDisplay), std::nullopt) << unreadable;
    }
}

TEST(GlyphkilnModel, SettingsDefaultsAndBadValues) {
    // Nothing has been put into the store, so each value read is the default.
    SettingsStore store;
    GlyphkilnSettings read = ReadGlyphkilnSettings(store);
    EXPECT_EQ(read.windowPos, "");
    EXPECT_EQ(read.font, "Arial");
    EXPECT_EQ(read.size, "12");
    EXPECT_EQ(read.pattern, "\\x20..\\x7F");
    EXPECT_EQ(read.userText, "Enter Text here...");

    std::vector<std::string> problems;
    // One value has the wrong type, two are too long and one fits. Each field falls back by
    // itself, so three bad entries do not cost the user text.
    store.FromText("[Glyphkiln]\r\nFont=#7\r\nSize=\"" + std::string(20, '1') + "\"\r\nPattern=\"" +
                       std::string(128, 'p') + "\"\r\nUserText=\"" + std::string(127, 'u') + "\"\r\n",
                   problems);
    // The text is well formed, so parsing reports nothing. The bad values are turned away later,
    // when the settings are read from the store.
    ASSERT_TRUE(problems.empty());
    read = ReadGlyphkilnSettings(store);
    EXPECT_EQ(read.font, "Arial") << "not a string";
    EXPECT_EQ(read.size, "12") << "too long for its field";
    EXPECT_EQ(read.pattern, "\\x20..\\x7F") << "too long for its field";
    EXPECT_EQ(read.userText, std::string(127, 'u')) << "fits";
}

TEST(GlyphkilnModel, SettingsFileKeepsWhatTheCloseBoxStores) {
    const std::string path = qor::test::ScratchFolder() + "Glyphkiln.ini";
    {
        // The inner scope ends this object before the file is opened again, so the values checked
        // below come from disk.
        GlyphkilnSettingsFile file(path);
        ASSERT_TRUE(file.Usable()) << file.Problem();
        // The pattern comes before the size text and the face last, all of them strings, so a
        // swapped pair would still compile. The size text here is 2002 characters long.
        ASSERT_TRUE(KeepClosingSettings(file.Store(), "1,10,20,500,400,0,0,0,0", "0..9", "13" + std::string(2000, ' '),
                                        "DejaVu Sans"));
        ASSERT_TRUE(file.Save()) << file.Problem();
    }
    GlyphkilnSettingsFile again(path);
    const GlyphkilnSettings read = ReadGlyphkilnSettings(again.Store());
    EXPECT_EQ(read.windowPos, "1,10,20,500,400,0,0,0,0");
    EXPECT_EQ(read.pattern, "0..9");
    EXPECT_EQ(read.font, "DejaVu Sans");
    // The text is cut when it is stored, but what remains is still too long for the size field.
    // Reading therefore gives the default 12, even though the text starts with 13.
    EXPECT_EQ(again.Store().GetString(GlyphkilnSettingsSection, "Size", "").size(), MaxStoredSizeLength);
    EXPECT_EQ(read.size, "12") << "the stored text is longer than the size field";
    EXPECT_EQ(read.userText, "Enter Text here...") << "the example text is never stored";
}

TEST(GlyphkilnModel, UnreadableSettingsFileIsNeverReplaced) {
    const std::string folder = qor::test::ScratchFolder();
    const std::string path = folder + "Glyphkiln.ini";
    // A directory in the file's place cannot be read as settings, whatever rights the test runs
    // with.
    std::filesystem::create_directory(path);
    GlyphkilnSettingsFile file(path);
    EXPECT_FALSE(file.Usable());
    EXPECT_EQ(ReadGlyphkilnSettings(file.Store()).font, "Arial");
    // The store still takes changes, so there is something to save, and the refusal of Save below
    // is not for want of a change.
    KeepFace(file.Store(), "DejaVu Sans");
    EXPECT_FALSE(file.Save());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(GlyphkilnModel, ChosenFont) {
    FontControls controls{"DejaVu Sans", FontCharacterSet::Symbol, "14", true, true};
    const std::optional<FontDescription> chosen = DescribeChosenFont(controls);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->faceName, "DejaVu Sans");
    EXPECT_EQ(chosen->characterSet, FontCharacterSet::Symbol);
    EXPECT_EQ(chosen->pointSize, 14);
    EXPECT_EQ(chosen->weight, 700);
    EXPECT_TRUE(chosen->italic);
    controls.sizeText = "0";
    EXPECT_FALSE(DescribeChosenFont(controls)) << "the current font stays";
    // The size is made valid again, so that the empty face alone causes the next refusal.
    controls.sizeText = "14";
    controls.face.clear();
    EXPECT_FALSE(DescribeChosenFont(controls));
}

TEST(GlyphkilnModel, FontListOrderAndStoredFace) {
    const std::vector<std::string> families =
        SortedFamilies({"dejavu Serif", "Arial Black", "DejaVu Sans", "Zeta", "arial", "DejaVu Sans"});
    // Sorting ignores case and the repeated "DejaVu Sans" is dropped, so six names give five
    // entries.
    EXPECT_EQ(families, (std::vector<std::string>{"arial", "Arial Black", "DejaVu Sans", "dejavu Serif", "Zeta"}));
    // The stored face is found without regard to case. When it is gone the choice falls to Arial,
    // then to the given sans family, then to the first entry; an empty list has no selection.
    EXPECT_EQ(FaceSelection(families, "DejaVu Serif", "Zeta"), 3u);
    EXPECT_EQ(FaceSelection(families, "Gone", "Zeta"), 0u) << "Arial";
    EXPECT_EQ(FaceSelection({"Beta", "dejavu sans", "Gamma"}, "Arial", "DejaVu Sans"), 1u) << "the sans family";
    EXPECT_EQ(FaceSelection({"Beta", "Gamma"}, "Gone", "DejaVu Sans"), 0u) << "the first entry";
    EXPECT_EQ(FaceSelection({"Beta", "Gamma"}, "Gone", ""), 0u);
    EXPECT_EQ(FaceSelection({}, "Gone", "DejaVu Sans"), std::nullopt);
}

TEST(GlyphkilnModel, FontListOfTheInstalledFonts) {
    const std::vector<std::string> ansi = TrueTypeFamilies(FontCharacterSet::Ansi);
    // Sorting a second time must change nothing, which shows that the list already comes in order
    // and without duplicates.
    EXPECT_EQ(ansi, SortedFamilies(ansi));
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}) {
        EXPECT_NE(std::find(ansi.begin(), ansi.end(), family), ansi.end()) << family;
    }
    const std::vector<std::string> symbol = TrueTypeFamilies(FontCharacterSet::Symbol);
    EXPECT_EQ(std::find(symbol.begin(), symbol.end(), "DejaVu Sans"), symbol.end());

    // Without Arial the list starts on the system's sans family, a face that draws text.
    const std::string sans = SansFamily();
    const std::optional<size_t> selected = FaceSelection(ansi, "Arial", sans);
    ASSERT_TRUE(selected);
    // Where Arial is installed it is the selection, so the sans family can be expected only on
    // systems without it.
    if (std::find(ansi.begin(), ansi.end(), "Arial") == ansi.end()) {
        EXPECT_EQ(ansi[*selected], sans);
    }
    std::string error;
    const std::unique_ptr<FreeTypeRasterFont> font =
        FreeTypeRasterFont::Open({ansi[*selected], FontCharacterSet::Ansi, 12, 0, false}, error);
    ASSERT_TRUE(font) << error;
    GlyphInk ink;
    ASSERT_TRUE(font->Render('A', ink, error)) << error;
    // Opening a face does not prove that it draws text, so the height of the ink in an 'A' is
    // checked too.
    EXPECT_GE(ink.Rows(), 8);
}

// A font of blanks 4 wide and 'W' 9 wide, 10 pixels high.
test::FakeRasterFont PreviewFont() {
    test::FakeRasterFont font;
    // The extent is 9 but the ink 8 wide, in rows 2 to 7 of the line; the ninth column stays blank
    // and is tested as such in the picture.
    font.glyphs['W'] = test::Block(9, 2, 8, 6);
    font.glyphs['x'] = test::Block(5, 4, 4, 4);
    return font;
}

TEST(GlyphkilnModel, PreviewLayout) {
    const test::FakeRasterFont font = PreviewFont();
    // The face is called "W" so that the title starts with a wide glyph and the step from 10 to 19
    // shows that real widths are used.
    const FontDescription description{"W", FontCharacterSet::Ansi, 12, 0, false};
    std::string error;
    const std::optional<PreviewLayout> layout =
        LayOutPreview(font, description, "WxW", ParseCharacterPattern("\\x20..\\x3F"), error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->countLine, "32 Characters (20..3F)");
    EXPECT_EQ(layout->lineHeight, 10);
    // Picks out the glyphs of one line by its top. Lines are 10 apart from y 10: title, example,
    // extent, the selected characters on two lines, then the fixed lines at 60, 70 and 80.
    auto glyphsOfLine = [&](int y) {
        std::vector<PlacedGlyph> line;
        for (const PlacedGlyph& glyph : layout->glyphs) {
            if (glyph.y == y) {
                line.push_back(glyph);
            }
        }
        return line;
    };
    // Title "W 12 points": W 9 wide, then blanks and digits 4 wide.
    const std::vector<PlacedGlyph> title = glyphsOfLine(10);
    ASSERT_EQ(title.size(), 11u);
    EXPECT_EQ(title[0], (PlacedGlyph{'W', 10, 10}));
    EXPECT_EQ(title[1], (PlacedGlyph{' ', 19, 10}));
    // The pen moves by the extent widths: 10, then 10 + 9 = 19, then 19 + 5 = 24. One more W makes
    // the 23 shown in the extent line.
    EXPECT_EQ(glyphsOfLine(20), (std::vector<PlacedGlyph>{{'W', 10, 20}, {'x', 19, 20}, {'W', 24, 20}}));
    std::string extentLine;
    for (const PlacedGlyph& glyph : glyphsOfLine(30)) {
        extentLine += static_cast<char>(glyph.code);
    }
    EXPECT_EQ(extentLine, "Custom Extent 23x10");
    // 32 characters: 27 on the first line, 5 on the next.
    const std::vector<PlacedGlyph> first = glyphsOfLine(40);
    ASSERT_EQ(first.size(), 27u);
    // The 27th glyph has code 0x20 + 26 = 0x3A and starts at 10 + 26 * 4 = 114.
    EXPECT_EQ(first[26], (PlacedGlyph{0x3A, 10 + 26 * 4, 40}));
    EXPECT_EQ(glyphsOfLine(50).size(), 5u);
    EXPECT_EQ(glyphsOfLine(50).front(), (PlacedGlyph{0x3B, 10, 50}));
    EXPECT_EQ(glyphsOfLine(60).size(), FixedPreviewLines[0].size());
    EXPECT_EQ(glyphsOfLine(70).front().code, 'A');
    EXPECT_EQ(glyphsOfLine(80).front().code, 'a');
    // The widest line: the upper-case letters, W among them (25 * 4 + 9).
    EXPECT_EQ(layout->block, (WindowRect{10, 10, 10 + 109, 90}));

    // At zoom 1 the block lands at (10, 14) pixel for pixel; at zoom 3 each pixel is 3 x 3.
    EXPECT_EQ(WindowXOfBlock(19, 1), 19);
    EXPECT_EQ(WindowYOfBlock(40, 1), 44);
    // Zoom scales the distance from the block's corner at 10, not the coordinate itself: 19 is 9
    // pixels in, so 10 + 9 * 3 = 37. Downwards 40 is 30 pixels in, and 14 + 30 * 3 = 104.
    EXPECT_EQ(WindowXOfBlock(19, 3), 10 + 27);
    EXPECT_EQ(WindowYOfBlock(40, 3), 14 + 90);
    EXPECT_EQ(WindowYOfBlock(layout->block.bottom, 3), 14 + 240);
}

TEST(GlyphkilnModel, PreviewWithoutExampleOrSelection) {
    const test::FakeRasterFont font = PreviewFont();
    std::string error;
    // An empty example takes its extent line with it, and an empty selection leaves out both the
    // count and the character lines.
    const std::optional<PreviewLayout> layout =
        LayOutPreview(font, {"W", FontCharacterSet::Ansi, 12, 0, false}, "", CharacterSelection{}, error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->countLine, "");
    // Title, then the three fixed lines.
    EXPECT_EQ(layout->block.bottom, 10 + 4 * 10);
}

TEST(GlyphkilnModel, PreviewPictureIsCutToTheWindow) {
    const test::FakeRasterFont font = PreviewFont();
    std::string error;
    const std::optional<PreviewLayout> layout =
        LayOutPreview(font, {"W", FontCharacterSet::Ansi, 12, 0, false}, "W", ParseCharacterPattern("W"), error);
    ASSERT_TRUE(layout) << error;
    // The window is larger than the block, so the picture takes the block's size and is not padded
    // to the window's.
    const std::optional<PreviewPicture> whole = DrawPreview(font, *layout, 1000, 1000, error);
    ASSERT_TRUE(whole) << error;
    EXPECT_EQ(whole->width, layout->block.right - layout->block.left);
    EXPECT_EQ(whole->height, layout->block.bottom - layout->block.top);
    // The title's W: 8 columns of ink from its pen position, rows 2 to 7 of its line.
    EXPECT_TRUE(whole->Ink(0, 2));
    EXPECT_TRUE(whole->Ink(7, 7));
    // Column 8 belongs to the W's extent but holds no ink, and row 1 lies above its first inked
    // row.
    EXPECT_FALSE(whole->Ink(8, 2));
    EXPECT_FALSE(whole->Ink(0, 1));
    // The example's W on the second line.
    EXPECT_TRUE(whole->Ink(0, 12));

    // Ink above its line shows in the line above.
    test::FakeRasterFont tall = PreviewFont();
    // A top of -1 puts the two ink rows one above and on the first row of the line. The example's
    // line starts at picture row 10, so they fall on rows 9 and 10. The extent stays 9, so the
    // layout made with the other font still fits.
    tall.glyphs['W'] = test::FakeGlyph{9, -1, {"#", "#"}};
    const std::optional<PreviewPicture> risen = DrawPreview(tall, *layout, 1000, 1000, error);
    ASSERT_TRUE(risen) << error;
    EXPECT_TRUE(risen->Ink(0, 9)) << "the example's W rises one row above its line";
    EXPECT_TRUE(risen->Ink(0, 10));
    EXPECT_FALSE(risen->Ink(0, 11));

    // The window is smaller than the block both ways. The last pixel of the cut, column 4 and row
    // 2, lies in the title's W and must keep its ink.
    const std::optional<PreviewPicture> cut = DrawPreview(font, *layout, 5, 3, error);
    ASSERT_TRUE(cut) << error;
    EXPECT_EQ(cut->width, 5);
    EXPECT_EQ(cut->height, 3);
    EXPECT_TRUE(cut->Ink(4, 2));

    test::FakeRasterFont broken = PreviewFont();
    // The title "W 12 points" contains a 'p', so the layout fails even without an example or a
    // selection, and the font's own message is passed on.
    broken.failingCode = 'p';
    EXPECT_FALSE(LayOutPreview(broken, {"W", FontCharacterSet::Ansi, 12, 0, false}, "", {}, error));
    EXPECT_EQ(error, "broken glyph");
}

} // namespace
} // namespace qor::glyphkiln
