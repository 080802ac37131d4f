// The packed line store of the listing and the object text: lines read back as added, lines
// replaced by shorter and longer texts, lengths on both sides of the one-byte limit, and texts
// taken from the store itself while the store begins new blocks, and a store that keeps only its
// last lines and fills its blocks again.
#include "asm/object/PackedLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

TEST(PackedLines, LinesReadBackAsAdded) {
    PackedLines lines;
    EXPECT_TRUE(lines.Empty());
    lines.Add("Kyv");
    lines.Add("");
    lines.Add("00000\t0000 \tnop");
    EXPECT_EQ(lines.Count(), 3u);
    EXPECT_EQ(lines.ToStrings(), (std::vector<std::string>{"Kyv", "", "00000\t0000 \tnop"}));
    EXPECT_EQ(lines.Last(), "00000\t0000 \tnop");
    EXPECT_EQ(lines.end() - lines.begin(), 3);
    lines.Reset();
    EXPECT_TRUE(lines.Empty());
    lines.Add("again");
    EXPECT_EQ(lines.ToStrings(), std::vector<std::string>{"again"});
}

TEST(PackedLines, SetKeepsTheOtherLines) {
    struct Case {
        const char* replacement;
    };
    for (const Case c : {Case{""}, Case{"XH"}, Case{"XH *"}, Case{"H 03 areas 0002 global symbols linkfirst"}}) {
        PackedLines lines;
        lines.Add("XH");
        lines.Add("H 03 areas");
        lines.Add("M demo");
        lines.Set(0, c.replacement);
        EXPECT_EQ(lines.ToStrings(), (std::vector<std::string>{c.replacement, "H 03 areas", "M demo"}));
    }
}

TEST(PackedLines, LengthsAroundTheOneByteLimit) {
    // A length of 255 and more is kept in a longer form; a line set shorter keeps its form.
    const std::vector<size_t> lengths{0, 1, 254, 255, 256, 70000};
    for (size_t length : lengths) {
        PackedLines lines;
        const std::string text(length, 'x');
        lines.Add("before");
        lines.Add(text);
        lines.Add("after");
        EXPECT_EQ(lines[1], text) << length;
        for (size_t shorter : lengths) {
            if (shorter > length)
                continue;
            lines.Set(1, std::string(shorter, 'y'));
            EXPECT_EQ(lines.ToStrings(), (std::vector<std::string>{"before", std::string(shorter, 'y'), "after"}))
                << length << " set to " << shorter;
        }
        lines.Set(1, std::string(length + 300, 'z'));
        EXPECT_EQ(lines[1], std::string(length + 300, 'z')) << length;
        EXPECT_EQ(lines.Last(), "after");
    }
}

TEST(PackedLines, TextsFromTheStoreItself) {
    PackedLines lines;
    lines.Add("\t\tM1");
    // Enough lines that new blocks begin while a line of an earlier one is copied.
    for (int i = 0; i < 2000; ++i)
        lines.Add(lines[0]);
    EXPECT_EQ(lines.Last(), "\t\tM1");
    lines.Set(1, std::string("M00000\t") + std::string(lines[1].substr(2)));
    lines.Set(2, lines[1]);
    lines.Set(3, lines[3].substr(2));
    EXPECT_EQ(lines[1], "M00000\tM1");
    EXPECT_EQ(lines[2], "M00000\tM1");
    EXPECT_EQ(lines[3], "M1");
    EXPECT_EQ(lines[0], "\t\tM1");
}

// A listing that hands its lines on keeps the last few and fills its blocks again: the kept
// lines survive whether they lie in the first block (which they are rewritten over) or a later
// one, and lines added after them, short or longer than a block, read back as added.
TEST(PackedLines, KeepLastFillsTheBlocksAgain) {
    struct Case {
        size_t added;
        size_t kept;
    };
    for (const Case c : {Case{3, 2}, Case{3, 3}, Case{3, 0}, Case{5000, 2}, Case{20000, 1}}) {
        PackedLines lines;
        std::vector<std::string> expected;
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < c.added; ++i) {
                expected.push_back(std::to_string(round) + " line " + std::to_string(i));
                lines.Add(expected.back());
            }
            expected.push_back(std::string(70000, static_cast<char>('a' + round)));
            lines.Add(expected.back());
            expected.push_back("after the long line");
            lines.Add(expected.back());
            EXPECT_EQ(lines.ToStrings(), expected) << c.added << " round " << round;
            lines.KeepLast(c.kept);
            expected.erase(expected.begin(), expected.end() - static_cast<std::ptrdiff_t>(c.kept));
            EXPECT_EQ(lines.ToStrings(), expected) << c.added << " round " << round;
        }
    }
}

} // namespace
} // namespace qor
