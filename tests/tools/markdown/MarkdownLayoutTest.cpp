// Placing the words of a page (7 pixels a character, 15 a line): margins of the block kinds,
// wrapping in glued groups, indents, block heights; the word under a point; the two selection
// modes, the selection text and the context menu's item.
#include "tools/markdown/MarkdownLayout.h"
#include "tests/tools/support/FixedMeasurer.h"
#include "tools/markdown/MarkdownSelection.h"

#include <gtest/gtest.h>

#include <string>

using namespace qor;
using qor::test::FixedMeasurer;

namespace {

MarkdownDoc LaidOut(std::string_view text, int width, MarkdownExtent* extent = nullptr) {
    FixedMeasurer measurer;
    MarkdownDoc doc;
    doc.Parse(text, measurer);
    const MarkdownExtent size = LayoutMarkdown(doc, width);
    if (extent)
        *extent = size;
    return doc;
}

std::string Positions(const MarkdownDoc& doc) {
    std::string out;
    for (const MarkdownWord& word : doc.words)
        out += word.text + "@" + std::to_string(word.x) + "," + std::to_string(word.y) + " ";
    return out;
}

} // namespace

TEST(MarkdownModelLayout, WordPositions) {
    const struct {
        const char* name;
        const char* text;
        int width;
        const char* positions;
    } cases[] = {
        {"one line", "aaaa bbbb", 300, "aaaa@12,4 bbbb@47,4 "},
        // The right limit is 100 - 12; a group must end 12 short of it.
        {"wraps at the right limit", "aaaa bbbb cccc", 100, "aaaa@12,4 bbbb@47,4 cccc@12,19 "},
        {"glued words wrap together", "aaaa bbbb*c*", 100, "aaaa@12,4 bbbb@12,19 c@40,19 "},
        {"hard break", "aa  \nbb", 300, "aa@12,4 bb@12,19 "},
        {"indent of four blanks", "    aa", 300, "aa@40,4 "},
        {"quote", "> aa", 300, "aa@28,4 "},
        {"list item", "- aa", 300, "aa@28,4 "},
        {"code block", "```\naa\n```", 300, "aa@24,8 "},
        {"blocks one below the other", "aa\n\nbb\n\n\ncc", 300, "aa@12,4 bb@12,23 cc@12,46 "},
        {"rule is 8 high", "aa\n\n---\nbb", 300, "aa@12,4 bb@12,35 "},
        // Tabs reach the next multiple of three columns: "a\tb" is 4 columns wide.
        {"code tabs", "```\na\tb\nc\n```", 300, "a\tb@24,8 c@59,8 "},
        {"code wraps at its own limit", "```\naaaa\nbbbb\n```", 100, "aaaa@24,8 bbbb@24,23 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Positions(LaidOut(c.text, c.width)), c.positions) << c.name;
}

TEST(MarkdownModelLayout, BlockHeightsAndContentSize) {
    MarkdownExtent extent;
    const MarkdownDoc doc = LaidOut("aaaa bbbb cccc\n\n---\n", 100, &extent);
    ASSERT_EQ(doc.blocks.size(), 3u); // the paragraph, the rule, the empty block after it
    EXPECT_EQ(doc.blocks[0].height, 15 + 15 + 4);
    EXPECT_EQ(doc.blocks[1].y, 38);
    EXPECT_EQ(doc.blocks[1].height, 8);
    EXPECT_EQ(doc.blocks[2].height, 4);
    EXPECT_EQ(extent.height, 4 + 34 + 8 + 4);
    EXPECT_EQ(extent.width, 12);
}

TEST(MarkdownModelLayout, WordUnderPointWithHalfABlankEitherSide) {
    // "aaaa" covers x 12..39 and "bbbb" 47..74 on y 4..18; half a blank is 3 pixels.
    const MarkdownDoc doc = LaidOut("aaaa bbbb\n\ncc", 300);
    const struct {
        int x, y, word;
    } cases[] = {
        {12, 4, 0},  {9, 10, 0},   {8, 10, -1}, {42, 10, 0},  {43, 10, -1}, {44, 10, 1},
        {77, 18, 1}, {78, 10, -1}, {20, 3, -1}, {20, 19, -1}, {12, 23, 2},  {12, 500, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordAt(doc, c.x, c.y), c.word) << c.x << "," << c.y;
}

TEST(MarkdownModelSelection, OneLineSelectsWordsWhoseCentreLiesBetween) {
    MarkdownDoc doc = LaidOut("alpha beta gamma\nsecond", 300);
    // Centres: alpha 29, beta 68, gamma 106, second 152; both points on the one line.
    EXPECT_TRUE(SelectBetween(doc, {30, 10}, {106, 12}, 15));
    EXPECT_EQ(SelectionText(doc), "beta");
    EXPECT_FALSE(SelectBetween(doc, {106, 12}, {30, 10}, 15)); // the same words either way
    EXPECT_TRUE(SelectBetween(doc, {0, 10}, {300, 10}, 15));
    EXPECT_EQ(SelectionText(doc), "alpha beta gamma second");
    EXPECT_TRUE(ClearSelection(doc));
    EXPECT_FALSE(ClearSelection(doc));
}

TEST(MarkdownModelSelection, DragOverTwoBlocksGivesLinesWithIndentTabs) {
    // Block one is one line at y 4; block two at y 23 holds the indented "gamma delta" and,
    // after the two trailing blanks, "last" on a line of its own at y 38 (centre x 26).
    MarkdownDoc doc = LaidOut("alpha beta\nmore words\n\n    gamma delta  \nlast", 300);
    ASSERT_EQ(doc.blocks.size(), 2u);
    ASSERT_EQ(doc.words[4].text, "gamma");
    ASSERT_EQ(doc.words[4].indent, 1);
    // From the middle of "beta" on the first line down past the centre of "last".
    EXPECT_TRUE(SelectBetween(doc, {60, 10}, {30, 45}, 15));
    EXPECT_EQ(SelectionText(doc), "beta more words\r\n\tgamma delta last");
    // Upwards from the lower point gives the same words.
    SelectBetween(doc, {30, 45}, {60, 10}, 15);
    EXPECT_EQ(SelectionText(doc), "beta more words\r\n\tgamma delta last");
    // Ending on the centre of "last": the lower line keeps only words left of the point.
    SelectBetween(doc, {60, 10}, {26, 45}, 15);
    EXPECT_EQ(SelectionText(doc), "beta more words\r\n\tgamma delta");
}

TEST(MarkdownModelSelection, BlocksBetweenThePointsAreSelectedWhole) {
    MarkdownDoc doc = LaidOut("one\n\ntwo three\n\nfour", 300);
    SelectBetween(doc, {300, 10}, {0, 50}, 15);
    EXPECT_EQ(SelectionText(doc), "two three");
}

TEST(MarkdownModelSelection, ContextMenuItem) {
    MarkdownDoc doc = LaidOut("plain [two words](x) *g*lued", 300);
    EXPECT_EQ(ContextCopyFor(doc, 0).label, "Copy plain to Clipboard");
    const ContextCopy link = ContextCopyFor(doc, 2);
    EXPECT_EQ(link.label, "Copy two words to Clipboard");
    EXPECT_EQ(link.text, "two words");
    SelectBetween(doc, {0, 10}, {300, 10}, 15);
    const ContextCopy selected = ContextCopyFor(doc, 0);
    EXPECT_EQ(selected.label, "Copy Selection to Clipboard");
    EXPECT_EQ(selected.text, "plain two words glued");
}
