#include "common/AsmSourcefile.h"
#include "common/SequentialFiles.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qor {
namespace {

TEST(AsmSourcefile, CapacityDoublesFrom512) {
    AsmSourcefile source;
    EXPECT_EQ(source.Capacity(), 0u);
    source.SetCount(1);
    EXPECT_EQ(source.Capacity(), 512u);
    source.SetCount(600);
    EXPECT_EQ(source.Capacity(), 1024u);
    EXPECT_EQ(source.Count(), 600u);
    EXPECT_FALSE(source[599].HasAttributes());
    source.SetCount(2);
    EXPECT_EQ(source.Capacity(), 1024u);
    source.RemoveAll();
    EXPECT_EQ(source.Count(), 0u);
    EXPECT_EQ(source.Capacity(), 1024u);
}

// Past 65536 lines a block of that size at a time: a source just longer than a power of two
// does not get room for as many lines again.
TEST(AsmSourcefile, CapacityGrowsByOneLargestBlockPast65536) {
    AsmSourcefile source;
    source.SetCount(65536);
    EXPECT_EQ(source.Capacity(), 65536u);
    source.SetCount(65537);
    EXPECT_EQ(source.Capacity(), 131072u);
    source.SetCount(131073);
    EXPECT_EQ(source.Capacity(), 196608u);
    EXPECT_FALSE(source[131072].HasAttributes());
}

TEST(AsmSourcefile, LinesStayInPlaceWhenTheSourceGrows) {
    AsmSourcefile source;
    AsmSourceLine& first = source.AddLine("first line of the source");
    const char* firstText = first.text.data();
    for (int i = 0; i < 5000; ++i)
        source.AddLine("line");
    EXPECT_EQ(&source[0], &first);
    EXPECT_EQ(source[0].text.data(), firstText);
    size_t count = 0;
    for (const AsmSourceLine& line : source.Lines())
        count += line.text == "line" ? 1 : 0;
    EXPECT_EQ(count, 5000u);
}

TEST(AsmSourcefile, AddingLines) {
    AsmSourcefile source;
    AsmSourceLine& first = source.AddLine("A");
    first.SetFile("m.s", 1);
    // Copies of lines of the same array survive the array's growth.
    for (int i = 0; i < 600; ++i)
        source.AddLineCopy(source[0]);
    EXPECT_EQ(source.Count(), 601u);
    EXPECT_EQ(source[600].text, "A");
    EXPECT_EQ(source[600].fileLine, 1);
    source.AddLine(source[0].text);
    EXPECT_EQ(source[601].text, "A");
    EXPECT_FALSE(source[601].HasAttributes());

    AsmSourceLine& set = source.SetLineText(0, source[0].text);
    EXPECT_EQ(set.text, "A");
    EXPECT_FALSE(set.HasAttributes());
    source.SetLineText(700, "far"); // behind the end: the source grows to hold it
    EXPECT_EQ(source.Count(), 701u);
    EXPECT_EQ(source[700].text, "far");

    source.SetFromStringArray({"x", "", "y"});
    ASSERT_EQ(source.Count(), 3u);
    EXPECT_EQ(source[1].text, "");
    EXPECT_EQ(source[2].text, "y");
}

// Lines split from a text take their bytes only: a short line mid-text has longer text behind it,
// one near the end has fewer than an object's worth of bytes left.
TEST(AsmSourcefile, LinesAddedFromATextEndAtTheirLineEnds) {
    const std::vector<std::string> expected{
        "\tLI\tR4L,5", std::string(15, 'x'), std::string(16, 'y'), "", "\tNOP", "", "A", "B", std::string(3, 'z')};
    AsmSourcefile source;
    EXPECT_FALSE(source.AddLines(""));
    ASSERT_TRUE(source.AddLines("\tLI\tR4L,5\n" + std::string(15, 'x') + "\r\n" + std::string(16, 'y') +
                                "\r\r\n\n\tNOP\r\rA\r\r\nB\nzzz"));
    ASSERT_EQ(source.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(source[i].text, expected[i]);
        EXPECT_EQ(source[i].text.c_str()[expected[i].size()], '\0');
        EXPECT_FALSE(source[i].HasAttributes());
    }
}

TEST(AsmSourcefile, OneLineFileGivesOneLine) {
    std::string path = test::ScratchFolder() + "asm_source_one_line.s";
    ASSERT_TRUE(ReplaceFileContents(path, "  NOP\r\n"));
    AsmSourcefile source;
    ASSERT_TRUE(source.Load(path));
    ASSERT_EQ(source.Count(), 1u);
    EXPECT_EQ(source[0].text, "  NOP");
    EXPECT_FALSE(source[0].HasAttributes());
    std::remove(path.c_str());
}

} // namespace
} // namespace qor
