// The diagnostic lines of an assembly: texts and numbered lines read back in the order added,
// whatever runs of one warning lie between other lines and other warnings, and lines replaced
// or dropped.
#include "asm/object/DiagnosticLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qor {
namespace {

TEST(DiagnosticLines, TextsAndNumberedLinesReadBackInOrder) {
    DiagnosticLines lines;
    EXPECT_TRUE(lines.Empty());
    lines.AddNumbered("!W1 /src/a.asm(", 7, "): Data overlap");
    lines.AddNumbered("!W1 /src/a.asm(", 8, "): Data overlap");
    lines.Add("!W1 /src/a.asm(8): Expanded from PAIR in /src/a.asm(2) to LI R1,7");
    lines.AddNumbered("!W1 /src/a.asm(", 9, "): Data overlap");
    lines.AddNumbered("!W2 /src/a.asm(", 10, "): Risk of data overlap");
    lines.AddNumbered("!W1 /src/a.asm(", 123456, "): Data overlap");
    lines.AddNumbered("!W1 /src/b.asm(", -1, "): Data overlap");
    lines.Add("0 error(s) 7 warning(s)");
    const std::vector<std::string> expected{
        "!W1 /src/a.asm(7): Data overlap",
        "!W1 /src/a.asm(8): Data overlap",
        "!W1 /src/a.asm(8): Expanded from PAIR in /src/a.asm(2) to LI R1,7",
        "!W1 /src/a.asm(9): Data overlap",
        "!W2 /src/a.asm(10): Risk of data overlap",
        "!W1 /src/a.asm(123456): Data overlap",
        "!W1 /src/b.asm(-1): Data overlap",
        "0 error(s) 7 warning(s)",
    };
    EXPECT_EQ(lines.Count(), expected.size());
    EXPECT_EQ(lines.ToStrings(), expected);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;
    EXPECT_EQ(lines.Last(), expected.back());
    // Each line read through an iterator stays readable until the iterator moves on.
    std::vector<std::string> read;
    for (std::string_view line : lines)
        read.emplace_back(line);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](std::string_view line) { return line.ends_with("): Data overlap"); }),
              5);
}

// Two warnings that take turns line after line share their forms too; lines read back as added.
TEST(DiagnosticLines, WarningsTakingTurnsReadBackInOrder) {
    DiagnosticLines lines;
    std::vector<std::string> expected;
    for (int32_t line = 1; line <= 6; ++line) {
        const char* tail = line % 2 ? "): Data overlap" : "): Risk of data overlap";
        lines.AddNumbered("!W1 a(", line, tail);
        expected.push_back("!W1 a(" + std::to_string(line) + tail);
    }
    EXPECT_EQ(lines.ToStrings(), expected);
}

// A line added again by the form its first one was given reads like one added in full.
TEST(DiagnosticLines, LinesAddedAgainByTheirForm) {
    DiagnosticLines lines;
    const uint32_t overlap = lines.AddNumbered("!W1 a(", 1, "): Data overlap");
    const uint32_t risk = lines.AddNumbered("!W2 a(", 2, "): Risk of data overlap");
    lines.Add("text");
    lines.AddNumberedAgain(overlap, 3);
    lines.AddNumberedAgain(risk, 4);
    EXPECT_EQ(lines.AddNumbered("!W1 a(", 5, "): Data overlap"), overlap);
    EXPECT_EQ(lines.ToStrings(),
              (std::vector<std::string>{"!W1 a(1): Data overlap", "!W2 a(2): Risk of data overlap", "text",
                                        "!W1 a(3): Data overlap", "!W2 a(4): Risk of data overlap",
                                        "!W1 a(5): Data overlap"}));
}

TEST(DiagnosticLines, ReplacedAndDroppedLines) {
    DiagnosticLines lines;
    lines.Add("!E a(3): early");
    lines.AddNumbered("!W1 a(", 4, "): Data overlap");
    lines.Add("totals");
    // A numbered line becomes a text; a text is replaced by a longer and a shorter one.
    lines.Set(1, "!W1 a(4): Data overlap, named again");
    lines.Set(0, "!E listing(12): early, named by its listing line");
    lines.Set(2, "t");
    EXPECT_EQ(lines.ToStrings(), (std::vector<std::string>{"!E listing(12): early, named by its listing line",
                                                           "!W1 a(4): Data overlap, named again", "t"}));
    lines.DropLast();
    lines.AddNumbered("!W1 a(", 5, "): Data overlap");
    lines.Add("totals");
    EXPECT_EQ(lines.ToStrings(),
              (std::vector<std::string>{"!E listing(12): early, named by its listing line",
                                        "!W1 a(4): Data overlap, named again", "!W1 a(5): Data overlap", "totals"}));
    DiagnosticLines taken = std::move(lines);
    EXPECT_EQ(taken.Count(), 4u);
    taken.Reset();
    EXPECT_TRUE(taken.Empty());
    taken.AddNumbered("!W1 a(", 1, "): Data overlap");
    EXPECT_EQ(taken.ToStrings(), std::vector<std::string>{"!W1 a(1): Data overlap"});
}

} // namespace
} // namespace qor
