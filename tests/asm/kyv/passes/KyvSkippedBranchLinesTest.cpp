// The lines of skipped conditional branches, which the expanded source keeps as runs beside its
// line array: where the runs form, and that the listing, the diagnostics and the expanded lines
// read in order show every line as it was.
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "common/AsmSourcefile.h"
#include "common/Paths.h"
#include "test_preprocess_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace qor::test {
namespace {

const std::string SkippedFixtures = std::string(QOR_FIXTURES_DIR) + "/skipped/";

// Each expanded line in order: text, file line, conditional flag.
using ExpandedLine = std::tuple<std::string, int32_t, bool>;
std::vector<ExpandedLine> ExpandedLines(const KyvRun& run) {
    std::vector<ExpandedLine> shown;
    for (const AsmSourceLine& line : run.Parts().data.lines.Lines())
        shown.emplace_back(line.text.str(), line.fileLine, line.conditional);
    return shown;
}

std::vector<std::string> Listing(const KyvRun& run) {
    return {run.Parts().listing->Lines().begin(), run.Parts().listing->Lines().end()};
}

size_t RunCount(const KyvRun& run) {
    return run.Parts().data.lines.Skipped().Runs().size();
}

AsmSourceLine SkippedLine(const std::string& text, int32_t fileLine) {
    AsmSourceLine line(text);
    line.fileLine = fileLine;
    line.conditional = true;
    return line;
}

// Only lines that follow one another in their file and that a run gives back as they were join
// a run, and only a run long enough to save room.
TEST(KyvSkippedBranchLines, CopySkippedRunTakesTheLinesThatFollowOneAnother) {
    AsmSourcefile block;
    block.AddLineCopy(SkippedLine(";a", 2));
    block.AddLineCopy(SkippedLine(";b", 3));
    block.AddLineCopy(SkippedLine(";c", 4));
    block.AddLineCopy(SkippedLine(";d", 9)); // another part of the file
    block.AddLineCopy(SkippedLine(";e", 10));
    block.AddLineCopy(SkippedLine(";f", 11));
    block.AddLine("\tNOP").fileLine = 12;
    block.AddLineCopy(SkippedLine(";g", 13));
    block.AddLineCopy(SkippedLine(";h", 14));

    AsmSourcefile lines;
    KyvPreprocessOutput output(lines);
    EXPECT_EQ(output.CopySkippedRun(block, 0), 2);
    EXPECT_EQ(output.OutputIndex(), 0);
    EXPECT_EQ(output.CopySkippedRun(block, 3), 5);
    // Too short, and not a skipped line: nothing is copied.
    EXPECT_EQ(output.CopySkippedRun(block, 7), 6);
    EXPECT_EQ(output.CopySkippedRun(block, 6), 5);
    EXPECT_EQ(lines.Count(), 2u);
    EXPECT_EQ(lines[0].text, ";c");
    EXPECT_EQ(lines[1].text, ";f");
    EXPECT_EQ(lines[1].fileLine, 11);
    EXPECT_EQ(output.OutputIndex(), 1);
    ASSERT_EQ(lines.Skipped().Runs().size(), 2u);
    EXPECT_EQ(lines.Skipped().Runs()[1].firstLine, 9);
}

// A skipped branch is listed line by line, each without its ';', where its lines stand; the
// lines after it keep their numbers in diagnostics and their place in the listing.
TEST(KyvSkippedBranchLines, ListedAndReportedWhereTheyStand) {
    KyvRun run("prog.asm", "QOR_GENERIC", SkippedFixtures);
    run.Lines({"X\tEQU\t1", "$IF X == 2", "A\tEQU\t1", "B\tEQU\t2", "; a remark", "$ELSE", "C\tEQU\t3", "$ENDIF",
               "\tLJMP\tNOWHERE"});
    // The run takes the $IF that opened the block and the last skipped line before C too: the
    // array keeps X, C, $ENDIF, the LJMP and END.
    EXPECT_EQ(RunCount(run), 1u);
    EXPECT_EQ(run.Parts().data.lines.Count(), 5u);
    EXPECT_EQ(ExpandedLines(run), (std::vector<ExpandedLine>{{"X\tEQU\t1", 1, false},
                                                             {"$IF X == 2", 2, false},
                                                             {";A\tEQU\t1", 3, true},
                                                             {";B\tEQU\t2", 4, true},
                                                             {";; a remark", 5, true},
                                                             {";$ELSE", 6, true},
                                                             {"C\tEQU\t3", 7, false},
                                                             {";$ENDIF", 8, true},
                                                             {"\tLJMP\tNOWHERE", 9, false},
                                                             {"\tEND", 10, false}}));
    const std::vector<std::string> listing = Listing(run);
    ASSERT_GE(listing.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(listing.begin(), listing.begin() + 11),
              (std::vector<std::string>{"Kyv", "\t0001\tX\tEQU\t1", "\t\t$IF X == 2", "\t\tA\tEQU\t1", "\t\tB\tEQU\t2",
                                        "\t\t; a remark", "\t\t$ELSE", "\t0003\tC\tEQU\t3", "\t\t$ENDIF",
                                        "00000\tD0CE \t\tLJMP\tNOWHERE",
                                        "!E prog.asm(9): NOWHERE: Undefined symbol or syntax error"}));
    EXPECT_EQ(run.Count("prog.asm(9): NOWHERE: Undefined symbol"), 1);
    // Every listing line is a line of the program symbol directory.
    const ProgramModuleRef module = run.directory.ModuleAt(0);
    ASSERT_TRUE(module);
    EXPECT_TRUE(module.HoldsLine(static_cast<int32_t>(listing.size()) - 2));
}

// A report at the line read last after a skipped branch (here the $ENDIF that ends the source)
// names that line and is listed after it.
TEST(KyvSkippedBranchLines, AReportAtTheEndOfASkippedBranch) {
    KyvRun run("prog.asm", "QOR_GENERIC", SkippedFixtures);
    AsmSourcefile source;
    for (const char* line : {"$DO", "$IF 0", "\tNOP", "\tNOP", "\tNOP", "$ENDIF"})
        source.AddLine(line);
    run.rig->Build(source);
    EXPECT_EQ(RunCount(run), 1u);
    EXPECT_EQ(run.Count("prog.asm(6): MACRO: $DO, no matching $LOOP"), 1) << run.AllDiagnostics();
    const std::vector<std::string> listing = Listing(run);
    ASSERT_GE(listing.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(listing.begin() + 3, listing.begin() + 8),
              (std::vector<std::string>{"\t\t\tNOP", "\t\t\tNOP", "\t\t\tNOP", "\t\t$ENDIF",
                                        "!E prog.asm(6): MACRO: $DO, no matching $LOOP"}));
}

// Compiler output names an error by its listing line, which counts the lines of the run listed
// before it.
TEST(KyvSkippedBranchLines, CompilerOutputNamesAnErrorByItsListingLine) {
    KyvRun run("prog.asm", "QOR_GENERIC", SkippedFixtures);
    run.Parts().data.options.compilerOutput = true;
    AsmSourcefile source;
    for (const char* line : {"$DO", "$IF 0", "\tNOP", "\tNOP", "\tNOP", "$ENDIF"})
        source.AddLine(line);
    run.rig->Build(source);
    EXPECT_EQ(RunCount(run), 1u);
    EXPECT_EQ(run.Count("prog.lis(7): MACRO: $DO, no matching $LOOP"), 1) << run.AllDiagnostics();
}

// Nested blocks: the inner block of a taken branch is a block of its own; one inside a skipped
// branch is skipped with it, its $IF and $ENDIF as plain lines of the run.
TEST(KyvSkippedBranchLines, NestedBlocks) {
    KyvRun run("prog.asm", "QOR_GENERIC", SkippedFixtures);
    run.Lines({"$IF 1", "$IF 0", "A\tEQU\t1", "B\tEQU\t2", "C\tEQU\t3", "$ELSE", "D\tEQU\t4", "$ENDIF", "$ELSE",
               "$IF 1", "E\tEQU\t5", "$ENDIF", "F\tEQU\t6", "$ENDIF"});
    EXPECT_EQ(run.Value("D"), 4);
    EXPECT_EQ(run.Value("A"), -999999);
    EXPECT_EQ(run.Value("E"), -999999);
    EXPECT_EQ(RunCount(run), 2u);
    EXPECT_EQ(ExpandedLines(run), (std::vector<ExpandedLine>{{"$IF 1", 1, false},
                                                             {"$IF 0", 2, false},
                                                             {";A\tEQU\t1", 3, true},
                                                             {";B\tEQU\t2", 4, true},
                                                             {";C\tEQU\t3", 5, true},
                                                             {";$ELSE", 6, true},
                                                             {"D\tEQU\t4", 7, false},
                                                             {";$ENDIF", 8, true},
                                                             {";$ELSE", 9, true},
                                                             {";$IF 1", 10, true},
                                                             {";E\tEQU\t5", 11, true},
                                                             {";$ENDIF", 12, true},
                                                             {";F\tEQU\t6", 13, true},
                                                             {";$ENDIF", 14, true},
                                                             {"\tEND", 15, false}}));
    const std::vector<std::string> listing = Listing(run);
    ASSERT_GE(listing.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(listing.begin() + 9, listing.begin() + 15),
              (std::vector<std::string>{"\t\t$ELSE", "\t\t$IF 1", "\t\tE\tEQU\t5", "\t\t$ENDIF", "\t\tF\tEQU\t6",
                                        "\t\t$ENDIF"}));
}

// An $INCLUDE in a skipped branch is a line of the run and reads nothing; the line after a file
// included in a taken branch names the includer again (placed anew, without its conditional
// flag, so it is listed with its ';'), so it stays a line of the array and the rest of the
// skipped branch becomes the run.
TEST(KyvSkippedBranchLines, IncludesAroundASkippedBranch) {
    KyvRun run("prog.asm", "QOR_GENERIC", SkippedFixtures);
    run.Lines({"$IF 0", "$INCLUDE \"nowhere.inc\"", "A\tEQU\t1", "B\tEQU\t2", "$ELSIF 1", "$INCLUDE \"sub.inc\"",
               "$ELSE", "C\tEQU\t3", "D\tEQU\t4", "$ENDIF"});
    EXPECT_EQ(run.Count("!E"), 0) << run.AllDiagnostics();
    EXPECT_EQ(run.Value("SUBB"), 2);
    EXPECT_EQ(RunCount(run), 2u);
    std::vector<std::string> named;
    int32_t elseLine = 0;
    for (const AsmSourceLine& line : run.Parts().data.lines.Lines()) {
        if (!line.FileName().empty())
            named.push_back(PathFileName(line.FileName()) + ":" + line.text.str());
        if (line.text == ";$ELSE")
            elseLine = line.fileLine;
    }
    EXPECT_EQ(named, (std::vector<std::string>{"prog.asm:$IF 0", "sub.inc:SUBA\tEQU\t1", "prog.asm:;$ELSE"}));
    EXPECT_EQ(elseLine, 7);
    const std::vector<std::string> listing = Listing(run);
    ASSERT_GE(listing.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(listing.begin() + 1, listing.begin() + 12),
              (std::vector<std::string>{"\t\t$IF 0", "\t\t$INCLUDE \"nowhere.inc\"", "\t\tA\tEQU\t1", "\t\tB\tEQU\t2",
                                        "\t\t$ELSIF 1", "\t\t$INCLUDE \"sub.inc\"", "\t0001\tSUBA\tEQU\t1",
                                        "\t0002\tSUBB\tEQU\t2", "\t\t;$ELSE", "\t\tC\tEQU\t3", "\t\tD\tEQU\t4"}));
}

// A guarded header included again is skipped whole each time: one run a time, from its
// $IFNDEF (which names the header) to its $ENDIF, with the texts of the runs held once, and its
// lines listed each time under the header's name; the $INCLUDE statement that read it is a run
// of its own before it.
TEST(KyvSkippedBranchLines, AGuardedHeaderIncludedAgain) {
    KyvRun run("prog.asm", "QOR_GENERIC", SkippedFixtures);
    run.Lines({"$INCLUDE \"guard.inc\"", "$INCLUDE \"guard.inc\"", "$INCLUDE \"guard.inc\"", "$INCLUDE \"guard.inc\""});
    EXPECT_EQ(run.Count("!E"), 0) << run.AllDiagnostics();
    EXPECT_EQ(run.Value("G2"), 4);
    const SkippedLineRuns& skipped = run.Parts().data.lines.Skipped();
    // The run of the first include's inner block, then a statement and a header for each other.
    ASSERT_EQ(skipped.Runs().size(), 1u + 3 * 2);
    EXPECT_EQ(skipped.Runs()[2].texts, skipped.Runs()[4].texts);
    EXPECT_EQ(skipped.Runs()[3].texts, skipped.Runs()[5].texts);
    EXPECT_EQ(skipped.Count(skipped.Runs()[1]), 1u);
    EXPECT_EQ(skipped.Runs()[1].firstLine, 2);
    EXPECT_EQ(skipped.Count(skipped.Runs()[2]), 11u);
    EXPECT_EQ(skipped.Runs()[2].firstLine, 1);
    ASSERT_NE(skipped.Name(skipped.Runs()[2]), nullptr);
    EXPECT_EQ(PathFileName(*skipped.Name(skipped.Runs()[2])), "guard.inc");
    // The first include: its statement and its lines but the run of its inner block (the $IF,
    // two skipped lines and the $ELSE); END.
    EXPECT_EQ(run.Parts().data.lines.Count(), 1u + (11 - 4) + 1);
    const std::vector<std::string> listing = Listing(run);
    const auto listed = [&listing](const std::string& line) {
        return std::count(listing.begin(), listing.end(), line);
    };
    EXPECT_EQ(listed("\t\tGUARD_DONE\tEQU\t1"), 3);
    EXPECT_EQ(listed("\t\t; the end of the header"), 4);
    EXPECT_EQ(listed("\t\t$ENDIF"), 8);
    EXPECT_EQ(ExpandedLines(run).size(), run.Parts().data.lines.Count() + 4 + 3 * (1 + 11));
}

} // namespace
} // namespace qor::test
