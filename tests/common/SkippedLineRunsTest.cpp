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

// A run gives each line back with its flags, and the name of the file its first line starts;
// equal texts under another name or with other flags are other texts.
TEST(SkippedLineRuns, FlagsAndNameComeBack) {
    SkippedLineRuns runs;
    static const std::string header = "head.inc";
    const auto add = [&](size_t before, const std::string* name, bool directive) {
        runs.Begin();
        runs.Append("$IFNDEF\tDONE", false, false);
        runs.Append(";A\tEQU\t1", true, false);
        runs.Append("$\tCALLME", false, directive);
        runs.Finish(before, 1, name);
    };
    add(2, &header, true);
    add(4, &header, true);
    add(6, nullptr, true);
    add(8, &header, false);
    const auto& r = runs.Runs();
    EXPECT_EQ(r[0].texts, r[1].texts);
    EXPECT_NE(r[0].texts, r[2].texts);
    EXPECT_NE(r[0].texts, r[3].texts);
    EXPECT_EQ(runs.Name(r[0]), &header);
    EXPECT_EQ(runs.Name(r[2]), nullptr);
    std::vector<std::tuple<std::string, int32_t, bool, bool>> lines;
    runs.ForEachLine(r[1], [&](const SkippedLineRuns::Line& line) {
        lines.emplace_back(line.text, line.fileLine, line.conditional, line.directive);
    });
    EXPECT_EQ(lines,
              (std::vector<std::tuple<std::string, int32_t, bool, bool>>{
                  {"$IFNDEF\tDONE", 1, false, false}, {";A\tEQU\t1", 2, true, false}, {"$\tCALLME", 3, false, true}}));
    EXPECT_EQ(runs.LastLine(r[1]), 3);
}

// The last run's texts are its own until the next run comes (then equal held ones take their
// place): dropped, it takes them along, so a run that grows line by line leaves only its last
// texts behind; the texts of the runs before it stay.
TEST(SkippedLineRuns, DropLastTakesTheLastRunsOwnTexts) {
    SkippedLineRuns runs;
    const auto textAt = [](size_t i) { return i == 0 ? std::string_view(";a") : std::string_view(";b"); };
    runs.Add(1, 1, 2, textAt);
    runs.Add(3, 1, 2, textAt);
    runs.DropLast();
    ASSERT_EQ(runs.Runs().size(), 1u);
    runs.Add(5, 1, 1, textAt);
    runs.DropLast();
    // The run's texts went with it: new ones of the same count take their place.
    runs.Add(7, 1, 1, [](size_t) { return std::string_view(";c"); });
    EXPECT_EQ(runs.Runs().back().texts, 1u);
    std::vector<std::pair<std::string, int32_t>> first = LinesOf(runs, runs.Runs()[0]);
    EXPECT_EQ(first, (std::vector<std::pair<std::string, int32_t>>{{";a", 1}, {";b", 2}}));
}

// The last line of the array joins the run before it, and with it the line before the run when
// asked and it can: the run then waits for the next line added as the one it is listed before.
TEST(AsmSourcefileSkipped, FoldLastLine) {
    struct Case {
        const char* what;
        bool lineBefore;
        int32_t beforeLine; // the number of the line before the run
        bool beforeMessage; // that line has a message
        int32_t lastLine;   // the number of the last line
        bool folded;
        size_t arrayLines; // lines left in the array
        int32_t firstLine; // of the last run
        size_t runLines;   // of the last run
    };
    const Case cases[] = {
        {"the last line only", false, 1, false, 5, true, 1, 2, 4},
        {"with the line before", true, 1, false, 5, true, 0, 1, 5},
        {"a gap before the last line", true, 1, false, 6, false, 2, 2, 3},
        {"a gap before the run", true, 0, false, 5, true, 1, 2, 4},
        {"a message on the line before", true, 1, true, 5, true, 1, 2, 4},
    };
    for (const Case& c : cases) {
        AsmSourcefile block;
        AsmSourceLine opening("$IF 0");
        opening.SetFile("a.asm", c.beforeLine);
        if (c.beforeMessage)
            opening.AddMessage("!E a.asm(1): bad");
        block.AddLineCopy(opening);
        for (int32_t n = 2; n <= 5; ++n)
            block.AddLineCopy(SkippedLine(";line " + std::to_string(n), n == 5 ? c.lastLine : n));
        AsmSourcefile expanded;
        expanded.AddLineCopy(block[0]);
        expanded.AddSkippedRun(block, 1, 4);
        EXPECT_EQ(expanded.FoldLastLine(c.lineBefore), c.folded) << c.what;
        EXPECT_EQ(expanded.Count(), c.arrayLines) << c.what;
        const SkippedLineRuns::Run& run = expanded.Skipped().Runs().back();
        EXPECT_EQ(run.firstLine, c.firstLine) << c.what;
        EXPECT_EQ(expanded.Skipped().Count(run), c.runLines) << c.what;
        // The next line takes the place the run waits for; every line reads as it was.
        expanded.AddLine("\tNOP").fileLine = 9;
        block.AddLine("\tNOP").fileLine = 9;
        std::vector<Shown> expected;
        for (const AsmSourceLine& line : block)
            expected.emplace_back(line.text.str(), line.fileLine, line.FileName(), line.conditional, line.generated);
        EXPECT_EQ(AllLines(expanded), expected) << c.what;
    }
}

// Two runs listed before the same line (a run that waits for its line and one added after it
// whose lines do not follow its own) both come before that line.
TEST(AsmSourcefileSkipped, TwoRunsBeforeOneLine) {
    AsmSourcefile block;
    for (int32_t n : {2, 3, 4, 8, 9, 10, 11})
        block.AddLineCopy(SkippedLine(";line " + std::to_string(n), n));
    AsmSourcefile expanded;
    expanded.AddLine("\tNOP").fileLine = 1;
    expanded.AddSkippedRun(block, 0, 3);
    ASSERT_TRUE(expanded.FoldLastLine(false));
    expanded.AddSkippedRun(block, 3, 4);
    EXPECT_EQ(expanded.Count(), 2u);
    ASSERT_EQ(expanded.Skipped().Runs().size(), 2u);
    EXPECT_EQ(expanded.Skipped().Runs()[0].before, expanded.Skipped().Runs()[1].before);
    std::vector<Shown> expected{{"\tNOP", 1, "", false, false}};
    for (const AsmSourceLine& line : block)
        expected.emplace_back(line.text.str(), line.fileLine, line.FileName(), line.conditional, line.generated);
    EXPECT_EQ(AllLines(expanded), expected);
    EXPECT_EQ(expanded.IndexAmongAllLines(1), 7u);
}

// Lines that follow those of the run that waits for its line join that run.
TEST(AsmSourcefileSkipped, FollowingLinesJoinTheWaitingRun) {
    AsmSourcefile block;
    for (int32_t n = 2; n <= 9; ++n)
        block.AddLineCopy(SkippedLine(";line " + std::to_string(n), n));
    AsmSourcefile expanded;
    expanded.AddLine("\tNOP").fileLine = 1;
    expanded.AddSkippedRun(block, 0, 4);
    ASSERT_TRUE(expanded.FoldLastLine(false));
    expanded.AddSkippedRun(block, 4, 4);
    ASSERT_EQ(expanded.Skipped().Runs().size(), 1u);
    EXPECT_EQ(expanded.Skipped().Count(expanded.Skipped().Runs()[0]), 7u);
    EXPECT_EQ(expanded.Count(), 2u);
    EXPECT_EQ(expanded[1].text, ";line 9");
}

// The last line of the array, which runs wait after, becomes a run of its own ahead of them
// when it can be given back as it was; every line then reads as it did, in the same order.
TEST(AsmSourcefileSkipped, FoldLineBeforeRuns) {
    struct Case {
        const char* what;
        bool runBefore;   // a run is listed before the line
        int waitingRuns;  // runs listed after it, waiting for the next line
        const char* name; // the line's file name
        bool generated;
        bool message;
        int32_t fileLine;
        bool folded;
    };
    const Case cases[] = {
        {"one run after", false, 1, "", false, false, 5, true},
        {"a run before and two after", true, 2, "", false, false, 5, true},
        {"a named line", true, 1, "a.asm", false, false, 5, true},
        {"no run after", true, 0, "", false, false, 5, false},
        {"a generated line", false, 1, "", true, false, 5, false},
        {"a line with a message", false, 1, "", false, true, 5, false},
        {"a line without a number", false, 1, "", false, false, -1, false},
    };
    for (const Case& c : cases) {
        AsmSourcefile block;
        for (int32_t n = 2; n <= 4; ++n)
            block.AddLineCopy(SkippedLine(";before " + std::to_string(n), n));
        // Two runs of a header, apart: its lines 1-3 and 11-13.
        for (int32_t n : {1, 2, 3, 11, 12, 13})
            block.AddLineCopy(SkippedLine(";header " + std::to_string(n), n));
        const auto make = [&](AsmSourcefile& expanded) {
            expanded.AddLine("\tNOP").fileLine = 1;
            if (c.runBefore) {
                expanded.AddSkippedRun(block, 0, 3);
                EXPECT_TRUE(expanded.FoldLastLine(false)) << c.what;
            }
            AsmSourceLine& line = expanded.AddLine("$INCLUDE \"g.inc\"");
            line.fileLine = c.fileLine;
            if (*c.name)
                line.SetFile(c.name, c.fileLine);
            line.generated = c.generated;
            if (c.message)
                line.AddMessage("!E a.asm(5): bad");
            for (int run = 0; run < c.waitingRuns; ++run) {
                expanded.AddSkippedRun(block, 3 + 3 * static_cast<size_t>(run), 3);
                EXPECT_TRUE(expanded.FoldLastLine(false)) << c.what;
            }
        };
        AsmSourcefile kept;
        make(kept);
        AsmSourcefile expanded;
        make(expanded);
        EXPECT_EQ(expanded.FoldLineBeforeRuns(), c.folded) << c.what;
        EXPECT_EQ(expanded.Count() + (c.folded ? 1 : 0), kept.Count()) << c.what;
        kept.AddLine("\tNOP").fileLine = 6;
        expanded.AddLine("\tNOP").fileLine = 6;
        EXPECT_EQ(AllLines(expanded), AllLines(kept)) << c.what;
        const size_t last = expanded.Count() - 1;
        EXPECT_EQ(expanded.IndexAmongAllLines(last), kept.IndexAmongAllLines(kept.Count() - 1)) << c.what;
        for (const SkippedLineRuns::Run& run : expanded.Skipped().Runs())
            EXPECT_LE(run.before, last) << c.what;
        EXPECT_EQ(expanded.Skipped().Runs().size(), kept.Skipped().Runs().size() + (c.folded ? 1 : 0)) << c.what;
    }
}

} // namespace
} // namespace qor
