/*
 * Checks what the preprocessor makes of includes, symbol definitions, loops and conditional
 * blocks. Most tests assemble a whole source and judge the result by the words that reach the
 * image, by the messages and by the line array left after preprocessing. Sources come either from
 * a list of lines or from fixture files, the latter where including is the point. Conditional
 * blocks have a table of their own, and one test calls the block collector directly to see the
 * exact text of skipped lines.
 */
#include "asm/wyx/passes/WyxPreprocessor.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/passes/WyxPassStatement.h"
#include "asm/wyx/passes/WyxPreprocessCall.h"
#include "common/SequentialFiles.h"

#include "support/WyxAssembly.h"
#include "support/WyxFrontRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor::test {
namespace {

// The byte that opens the marker at the end of a preprocessed line. After it come items such as F
// with the file in quotes and S with the line number in that file.
const std::string Esc = "\x1B";

std::string Fixture(const std::string& name) {
    return std::string(QOR_FIXTURES_DIR) + "/wyx_pre/" + name;
}

// Assembles a fixture file as the including assembly would: its lines loaded, then the modes.
WyxAssembly RunFile(const std::string& path) {
    return AssembleWyx({.file = path, .readFile = true});
}

// No file is named here, so messages carry the default path /work/src/prog.wyx that the expected
// texts are written with.
WyxAssembly RunSource(const std::vector<std::string>& source) {
    return AssembleWyx({.source = source});
}

// The F item is written when the file differs from that of the line before, so it is on the first
// line, on the included line and on the first line after the include. The S number counts within
// its own file: the included line is 1, and the main file then goes on at 4.
TEST(WyxPreprocessor, LineMarkersNameTheFileAgainAfterAnInclude) {
    const std::string main = Fixture("main.wyx");
    const WyxAssembly a = RunFile(main);
    ASSERT_EQ(a.lines.size(), 5u);
    const std::string part = GetMarkerItem(a.lines[3], 'F');
    EXPECT_EQ(a.lines[0], "; main;" + Esc + "F\"" + main + "\"S(1)");
    EXPECT_EQ(a.lines[1], "\tDD 1;" + Esc + "S(2)");
    EXPECT_EQ(a.lines[2], "$INCLUDE inc/part.inc;" + Esc + "S(3)");
    // Just the end of the path is compared, so the test does not depend on how the folder in front
    // is spelled.
    EXPECT_TRUE(part.ends_with("part.inc")) << part;
    EXPECT_EQ(GetMarkerItem(a.lines[3], 'S'), "1");
    EXPECT_EQ(a.lines[4], "\tDD 3;" + Esc + "F\"" + main + "\"S(4)");
    EXPECT_EQ(a.Words(3), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(a.messages.empty());
}

TEST(WyxPreprocessor, EveryFileHasItsModuleAtItsListingLines) {
    const std::string main = Fixture("main.wyx");
    ProgramSymbolDirectory directory;
    const WyxAssembly a = AssembleWyx({.file = main, .readFile = true, .lineIndexBase = 10, .directory = &directory});
    ASSERT_EQ(a.lines.size(), 5u);
    const std::string part = GetMarkerItem(a.lines[3], 'F');
    EXPECT_EQ(directory.LineIndexOf(main, 1, false), 11);
    EXPECT_EQ(directory.LineIndexOf(part, 0, false), 13);
    EXPECT_EQ(directory.LineIndexOf(main, 3, false), 14);
}

TEST(WyxPreprocessor, MissingIncludeStopsTheAssembly) {
    const WyxAssembly a = RunFile(Fixture("missing.wyx"));
    EXPECT_EQ(a.lines.size(), 2u); // nothing after the include line
    EXPECT_EQ(a.messages.size(), 1u);
    EXPECT_TRUE(a.messages[0].ends_with("NOTHERE.INC: Cannot find include file, Wyx assembly stopped"))
        << a.messages[0];
}

// Reaching the limit is no reason to stop the assembly, unlike a missing include. With one DD word
// from each enclosing file, 100 words mean a hundred levels were entered, yet the overflow is
// reported just once.
TEST(WyxPreprocessor, SelfIncludeHitsTheDepthLimitOnce) {
    const WyxAssembly a = RunFile(Fixture("self.wyx"));
    const std::vector<std::string> messages = a.messages;
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.ends_with("Preprocessor stack overflow"); }),
              1);
    EXPECT_EQ(a.highestLocation, 100); // every enclosing file goes on with its DD
}

TEST(WyxPreprocessor, DirectiveMessages) {
    const WyxAssembly a = RunSource({"$case", "$ENDIF", " EQU 1", " SET 2", "R0 SET 3", "%IF 1"});
    // The directive is reported in capitals although it was written as $case. Setting a reserved
    // name gives three messages for one line, from the most specific to the failed SET. The %IF on
    // the last line draws none.
    EXPECT_EQ(a.messages, (std::vector<std::string>{
                              "!E /work/src/prog.wyx(1): $CASE: Unknown preprocessor directive",
                              "!E /work/src/prog.wyx(2): $ENDIF/$ELSE/$ELSIF : Missing $IF/$IFDEF/$IFNDEF",
                              "!E /work/src/prog.wyx(3): No label for EQU",
                              "!E /work/src/prog.wyx(4): No label for SET",
                              "!E /work/src/prog.wyx(5): R0: reserved keyword",
                              "!E /work/src/prog.wyx(5): R0: Cannot modify symbol",
                              "!E /work/src/prog.wyx(5): SET: cannot evaluate or assign argument",
                          }));
}

// A refers to B before B is defined, so the condition holds only if that forward reference is
// resolved while preprocessing: A is 3, C becomes 1 + 3 = 4, and the first branch is taken.
TEST(WyxPreprocessor, EquAndSetAreKnownToLaterConditions) {
    const WyxAssembly a =
        RunSource({"A EQU B+1", "B EQU 2", "C SET 1", "C SET C+A", "$IF C=4", " DD 1", "$ELSE", " DD 2", "$ENDIF"});
    EXPECT_EQ(a.Words(1), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(a.messages.empty());
}

// A definition may hold an expression, here 5+1, and one without a value counts as 1.
TEST(WyxPreprocessor, PredefinedSymbols) {
    const WyxAssembly a = AssembleWyx({.source = {" DD A", " DD B"}, .defines = {"A=5+1", "B"}});
    EXPECT_EQ(a.Words(2), (std::vector<uint32_t>{6, 1}));
    EXPECT_EQ(a.lines.size(), 2u); // no line is written for them
}

// The condition 0.5 counts as true and never changes, so the iteration limit is what ends the
// loop, with N at 1000. The $DO is then still open, which gives the second message at the last
// line.
TEST(WyxPreprocessor, LoopWithAFractionConditionRunsAThousandTimes) {
    const WyxAssembly a = RunSource({"N SET 0", "$DO", "N SET N+1", "$LOOP 0.5", " DD N"});
    EXPECT_EQ(a.Words(1), (std::vector<uint32_t>{1000}));
    EXPECT_EQ(a.messages, (std::vector<std::string>{
                              "!E /work/src/prog.wyx(4): MACRO: maximum loop iterations reached (1000)",
                              "!E /work/src/prog.wyx(5): MACRO: $DO, no matching $LOOP",
                          }));
}

// The condition is tested after the body, when N is already 1, 2 and then 3, so the words are 0, 1
// and 2. A condition that cannot be evaluated ends its loop after one message and still closes the
// $DO, since no open loop is reported.
TEST(WyxPreprocessor, LoopEndsWhenItsConditionTurnsFalse) {
    const WyxAssembly a =
        RunSource({"N SET 0", "$DO", " DD N", "N SET N+1", "$LOOP N<3", "$LOOP 1", "$DO", "$LOOP FOO"});
    EXPECT_EQ(a.Words(3), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(a.highestLocation, 3);
    EXPECT_EQ(a.messages, (std::vector<std::string>{
                              "!E /work/src/prog.wyx(6): MACRO: no matching $DO for $LOOP",
                              "!E /work/src/prog.wyx(8): $LOOP: cannot evaluate expr",
                          }));
}

TEST(WyxPreprocessor, NestedLoopsStopAtTheLineLimit) {
    // A line array that may hold only a few lines.
    const WyxAssembly a = AssembleWyx({.source = {"$DO", "$DO", "$LOOP 1", "$LOOP 1", " DD 1"}, .lineLimit = 500});
    EXPECT_EQ(a.lines.size(), 500u);
    EXPECT_EQ(a.highestLocation, 0); // nothing after the loops was laid out
    // Asserted because reading the first message of an empty list is undefined.
    ASSERT_FALSE(a.messages.empty());
    EXPECT_EQ(a.messages.front(),
              "!E /work/src/prog.wyx(3): Wyx source too long after preprocessing, Wyx assembly stopped");
}

TEST(WyxPreprocessor, TheHundredAndFirstNestedDoRestartsTheInnermost) {
    const WyxAssembly a = RunSource(std::vector<std::string>(101, "$DO"));
    EXPECT_EQ(a.messages, (std::vector<std::string>{
                              "!E /work/src/prog.wyx(101): MACRO: maximum nested $LOOP reached (100)",
                              "!E /work/src/prog.wyx(101): MACRO: $DO, no matching $LOOP",
                          }));
}

TEST(WyxPreprocessor, DebugLevel) {
    struct Case {
        const char* line;
        int32_t level;
        size_t messages;
    };
    // The level is held between 0 and 2, so 5 becomes 2 and -3 becomes 0 without a message. A
    // missing argument means 1, and so does one that cannot be evaluated, but that one is
    // reported.
    for (const Case& c :
         {Case{"$DEBUG 5", 2, 0}, Case{"$DEBUG -3", 0, 0}, Case{"$DEBUG", 1, 0}, Case{"$DEBUG FOO", 1, 1}}) {
        const WyxAssembly a = RunSource({c.line});
        EXPECT_EQ(a.macroDebugLevel, c.level) << c.line;
        EXPECT_EQ(a.messages.size(), c.messages) << c.line;
    }
}

// Conditional blocks: which DD of the block reaches the image, and the messages.
struct BlockCase {
    const char* name;
    std::vector<std::string> source;
    std::vector<uint32_t> words;
    std::vector<std::string> messages;
};

class WyxConditionalBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(WyxConditionalBlocks, TakesOneBranch) {
    const BlockCase& c = GetParam();
    const WyxAssembly a = RunSource(c.source);
    EXPECT_EQ(a.Words(c.words.size()), c.words);
    // Catches a second branch being laid out behind the expected words.
    EXPECT_EQ(a.highestLocation, static_cast<int32_t>(c.words.size()));
    EXPECT_EQ(a.messages, c.messages);
}

// Start of an error message; a row adds the line number and the text.
const std::string E = "!E /work/src/prog.wyx(";

// 0.00000001 is 0 once scaled by 2^23, so it fails as an $ELSIF, while the opening $IF looks at
// the unscaled number and takes its branch. A condition that cannot be evaluated also takes the
// branch. An $ELSIF after $ELSE does not end the $ELSE branch, so both 2 and 3 are laid out, and
// the warning names the line of the $IF. Were %IF to open a block, the $ELSE would belong to it
// and no word would come out. A missing $ENDIF is reported at its $IF.
INSTANTIATE_TEST_SUITE_P(
    Cases, WyxConditionalBlocks,
    ::testing::Values(
        BlockCase{"FractionsCountInIfAndElsif",
                  {"$IF 0", " DD 1", "$ELSIF 0.5", " DD 2", "$ENDIF", "$IF 0.5", " DD 3", "$ENDIF"},
                  {2, 3},
                  {}},
        BlockCase{"ElsifFollowsThe123Word",
                  {"$IF 0", " DD 1", "$ELSIF 0.00000001", " DD 2", "$ELSE", " DD 3", "$ENDIF"},
                  {3},
                  {}},
        // The stored number decides the opening $IF: its branch alone is taken.
        BlockCase{"TinyFractionInIfTakesOnlyItsBranch",
                  {"$IF 0.00000001", " DD 1", "$ELSIF 1", " DD 2", "$ELSE", " DD 3", "$ENDIF"},
                  {1},
                  {}},
        BlockCase{"QuotedTextComparison", {"$IF 'ab'='ab'", " DD 1", "$ELSE", " DD 2", "$ENDIF"}, {1}, {}},
        BlockCase{
            "UnquotedTextComparisonIsReportedAndStillDecides",
            {"$IF ab=ab", " DD 1", "$ENDIF", "$IF ab!=ab", " DD 2", "$ENDIF"},
            {1},
            {E + "1): $IF: expression does not resolve to value", E + "4): $IF: expression does not resolve to value"}},
        BlockCase{"UnevaluableConditionTakesTheBranch",
                  {"$IF FOO", " DD 1", "$ELSE", " DD 2", "$ENDIF"},
                  {1},
                  {E + "1): $IF: cannot evaluate expr"}},
        BlockCase{"DefinedTests",
                  {"X EQU 1", "$IFDEF X", " DD 1", "$ENDIF", "$IFDEF Y", " DD 2", "$ENDIF", "$IFNDEF Y", " DD 3",
                   "$ENDIF", "Y EQU 2"},
                  {1, 3},
                  {}},
        BlockCase{"SecondElseOnlyWhenNothingWasTaken",
                  {"$IF 1", " DD 1", "$ELSE", " DD 2", "$ELSE", " DD 3", "$ENDIF"},
                  {1},
                  {}},
        BlockCase{"ElsifAfterElseIsIgnored",
                  {"$IF 0", " DD 1", "$ELSE", " DD 2", "$ELSIF 1", " DD 3", "$ENDIF"},
                  {2, 3},
                  {"!W1 /work/src/prog.wyx(1): $elsif after $else: ignored"}},
        BlockCase{
            "NestedBlocks",
            {"$IF 1", "$IF 0", " DD 1", "$ELSE", " DD 2", "$ENDIF", "$ELSE", "$IF 1", " DD 3", "$ENDIF", "$ENDIF"},
            {2},
            {}},
        BlockCase{"PercentIfIsNoKeyword", {"$IF 0", "%IF 1", " DD 1", "$ELSE", " DD 2", "$ENDIF"}, {2}, {}},
        BlockCase{"MissingEndif", {"$IF 1", " DD 1"}, {1}, {E + "1): $IF/IFDEF/IFNDEF, no matching $ENDIF"}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST(WyxConditional, LinesOfBranchesNotTakenBecomeMarkedComments) {
    WyxFrontRig rig;
    SequentialReadCache cache;
    std::string programName = "DSP1";
    std::vector<std::string> sourceLines;
    const std::vector<std::string> defines;
    WyxPreprocessor preprocessor(WyxPreprocessorParts{rig, rig.lines, rig.includer, rig.symbols, rig.diagnostics,
                                                      rig.env, cache, programName, sourceLines, defines,
                                                      rig.macroDebugLevel});
    WyxPreprocessCall call;
    // Six filler lines put the lines of interest at indexes 7 to 9, so that their position in the
    // input cannot be mistaken for the numbers 3 and 4 in their markers.
    std::vector<std::string> input(7, " DD 0");
    input[0] = "$IF 0";
    input.push_back(" DD 7");
    input.push_back(" DD 8;" + Esc + "S(3)M");
    input.push_back(" DD 9;" + Esc + "S(4)I");
    input.push_back("$ENDIF");
    std::vector<std::string> collected;
    const WyxSourceLocation at = rig.lines.Here();
    const size_t close = preprocessor.CollectConditionalBlock(
        at, call, SplitWyxStatement(PrepareLine(rig.state, rig, at, input[0], false)), input, 0, collected, false);
    // The result is the index of the $ENDIF in the input. The $IF itself is not collected but the
    // $ENDIF is, so input line i is found at i - 1.
    EXPECT_EQ(close, 10u);
    ASSERT_EQ(collected.size(), 10u);
    EXPECT_EQ(collected[6], "; DD 7;" + Esc + "S(8)I");
    EXPECT_EQ(collected[7], "; DD 8;" + Esc + "S(3)MI");
    EXPECT_EQ(collected[8], "; DD 9;" + Esc + "S(4)I");
    EXPECT_EQ(collected[9], ";$ENDIF;" + Esc + "S(11)I");
}

// The switch drops the lines of a branch not taken from the array instead of keeping them as
// comments: six source lines become five. It has to stand before the block it is to affect.
TEST(WyxConditional, NolistIfDropsTheLinesNotTaken) {
    const WyxAssembly a = RunSource({"$NOLIST IF", "$IF 0", " DD 1", "$ELSE", " DD 2", "$ENDIF"});
    EXPECT_TRUE(a.noListConditionals);
    EXPECT_EQ(a.lines.size(), 5u); // " DD 1" is gone; $ELSE and $ENDIF stay as comments
    EXPECT_EQ(a.Words(1), (std::vector<uint32_t>{2}));
    const std::vector<std::string> listing = a.listing;
    // The listing shows the directive as it was written, without the semicolon that turns it into
    // a comment in the line array.
    EXPECT_NE(std::find(listing.begin(), listing.end(), "\t\t\t$ELSE"), listing.end());
}

} // namespace
} // namespace qor::test
