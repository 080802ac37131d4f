#include "common/SkippedLineRuns.h"
#include "common/AsmSourcefile.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace qor {
namespace {

AsmSourceLine SkippedLine(const std::string& text, int32_t fileLine) {
    AsmSourceLine line(text);
    line.fileLine = fileLine;
    line.conditional = true;
    return line;
}

// The lines of a run as its texts and numbers.
std::vector<std::pair<std::string, int32_t>> LinesOf(const SkippedLineRuns& runs, const SkippedLineRuns::Run& run) {
    std::vector<std::pair<std::string, int32_t>> lines;
    runs.ForEachLine(run, [&](const SkippedLineRuns::Line& line) { lines.emplace_back(line.text, line.fileLine); });
    return lines;
}

// Every line as Lines() gives it: text, file line, name, flags.
using Shown = std::tuple<std::string, int32_t, std::string, bool, bool>;
std::vector<Shown> AllLines(const AsmSourcefile& source) {
    std::vector<Shown> shown;
    for (const AsmSourceLine& line : source.Lines())
        shown.emplace_back(line.text.str(), line.fileLine, line.FileName(), line.conditional, line.generated);
    return shown;
}

// A run stands only for a line that it gives back as it was: a comment of a skipped branch with
// its number and nothing else.
TEST(SkippedLineRuns, HoldsOnlyPlainSkippedComments) {
    struct Case {
        const char* what;
        AsmSourceLine line;
        bool held;
    };
    std::vector<Case> cases;
    cases.push_back({"skipped comment", SkippedLine(";\tNOP", 4), true});
    cases.push_back({"an empty comment", SkippedLine(";", 4), true});
    cases.push_back({"a long text", SkippedLine(";" + std::string(100, 'x'), 4), true});
    cases.push_back({"no conditional flag", AsmSourceLine(";\tNOP"), false});
    cases.push_back({"not a comment", SkippedLine("\tNOP", 4), false});
    AsmSourceLine generated = SkippedLine(";\tNOP", 4);
    generated.generated = true;
    cases.push_back({"generated", generated, false});
    AsmSourceLine directive = SkippedLine(";\tNOP", 4);
    directive.directive = true;
    cases.push_back({"directive", directive, false});
    AsmSourceLine longForm = SkippedLine(";\tNOP", 4);
    longForm.longForm = true;
    cases.push_back({"long form", longForm, false});
    AsmSourceLine origin = SkippedLine(";\tNOP", 4);
    origin.originLine = 2;
    cases.push_back({"origin", origin, false});
    AsmSourceLine named = SkippedLine(";\tNOP", 4);
    named.SetFile("a.inc", 4);
    cases.push_back({"file name", named, false});
    AsmSourceLine message = SkippedLine(";\tNOP", 4);
    message.AddMessage("!E a.asm(4): bad");
    cases.push_back({"message", message, false});
    for (const Case& c : cases)
        EXPECT_EQ(SkippedLineRuns::Holds(c.line), c.held) << c.what;
}

TEST(SkippedLineRuns, EqualTextsAreHeldOnce) {
    SkippedLineRuns runs;
    const std::vector<std::string> header = {";A\tEQU 1", ";B\tEQU 2", std::string(";\0x", 3)};
    const auto textAt = [&header](size_t i) { return std::string_view(header[i]); };
    runs.Add(3, 2, header.size(), textAt);
    runs.Add(9, 2, header.size(), textAt);
    // The same texts elsewhere in a file, fewer of them, and one text changed.
    runs.Add(20, 40, header.size(), textAt);
    runs.Add(30, 2, 2, textAt);
    std::vector<std::string> changed = header;
    changed[1] = ";B\tEQU 3";
    runs.Add(40, 2, changed.size(), [&changed](size_t i) { return std::string_view(changed[i]); });

    ASSERT_EQ(runs.Runs().size(), 5u);
    const auto& r = runs.Runs();
    EXPECT_EQ(r[0].texts, r[1].texts);
    EXPECT_EQ(r[0].texts, r[2].texts);
    EXPECT_NE(r[0].texts, r[3].texts);
    EXPECT_NE(r[0].texts, r[4].texts);
    EXPECT_EQ(r[1].before, 9u);
    EXPECT_EQ(LinesOf(runs, r[2]),
              (std::vector<std::pair<std::string, int32_t>>{{header[0], 40}, {header[1], 41}, {header[2], 42}}));
    EXPECT_EQ(runs.Count(r[3]), 2u);
    EXPECT_EQ(LinesOf(runs, r[4])[1].first, ";B\tEQU 3");
}

TEST(SkippedLineRuns, DropFromAndClear) {
    SkippedLineRuns runs;
    const auto textAt = [](size_t) { return std::string_view(";x"); };
    runs.Add(2, 1, 2, textAt);
    runs.Add(5, 4, 2, textAt);
    runs.Add(9, 8, 2, textAt);
    runs.DropFrom(5);
    ASSERT_EQ(runs.Runs().size(), 1u);
    EXPECT_EQ(runs.Runs()[0].before, 2u);
    runs.Clear();
    EXPECT_TRUE(runs.Empty());
}

// The array holds the lines a run does not stand for; Lines() gives all of them in order, each
// run before the line it is listed before.
TEST(AsmSourcefileSkipped, LinesGivesTheRunsInPlace) {
    AsmSourcefile block;
    block.AddLine("$IF 0");
    for (int32_t n = 2; n <= 5; ++n)
        block.AddLineCopy(SkippedLine(";line " + std::to_string(n), n));
    block.AddLine("\tNOP").SetFile("a.asm", 6);
    for (int32_t n = 7; n <= 9; ++n)
        block.AddLineCopy(SkippedLine(";again " + std::to_string(n), n));

    AsmSourcefile expanded;
    expanded.AddLineCopy(block[0]);
    expanded.AddSkippedRun(block, 1, 4);
    expanded.AddLineCopy(block[5]);
    expanded.AddSkippedRun(block, 6, 3);
    EXPECT_EQ(expanded.Count(), 4u);
    EXPECT_EQ(expanded[1].text, ";line 5");
    EXPECT_EQ(expanded[3].text, ";again 9");
    ASSERT_EQ(expanded.Skipped().Runs().size(), 2u);
    EXPECT_EQ(expanded.Skipped().Runs()[1].before, 3u);

    std::vector<Shown> expected;
    for (const AsmSourceLine& line : block)
        expected.emplace_back(line.text.str(), line.fileLine, line.FileName(), line.conditional, line.generated);
    EXPECT_EQ(AllLines(expanded), expected);
    // The array lines' places among all lines.
    EXPECT_EQ(expanded.IndexAmongAllLines(0), 0u);
    EXPECT_EQ(expanded.IndexAmongAllLines(1), 4u);
    EXPECT_EQ(expanded.IndexAmongAllLines(2), 5u);
    EXPECT_EQ(expanded.IndexAmongAllLines(3), 8u);

    // Dropping lines from the end drops the runs listed before them.
    expanded.SetCount(3);
    expected.resize(6);
    EXPECT_EQ(AllLines(expanded), expected);
    expanded.RemoveAll();
    EXPECT_TRUE(expanded.Skipped().Empty());
    EXPECT_TRUE(AllLines(expanded).empty());
}

} // namespace
} // namespace qor
