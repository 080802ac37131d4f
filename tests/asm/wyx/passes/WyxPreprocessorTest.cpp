#include "test_wyx_pass_bench.h"

#include "asm/wyx/WyxRunSteps.h"
#include "asm/wyx/front/WyxLexer.h"
#include "asm/wyx/passes/WyxPassStatement.h"
#include "asm/wyx/passes/WyxPreprocessCall.h"
#include "asm/wyx/passes/WyxPreprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

const std::string Esc = "\x1B";

std::string Fixture(const std::string& name) {
    return std::string(QOR_FIXTURES_DIR) + "/wyx_pre/" + name;
}

// Assembles a fixture file as the including assembly would: its lines loaded, then the modes.
std::unique_ptr<CAsm24> RunFile(WyxPassBench& bench, const std::string& path) {
    auto wyx = bench.Make({});
    const SequentialReadCache::CachedFile* file = bench.cache.Get(path);
    EXPECT_NE(file, nullptr) << path;
    if (file)
        file->Read(wyx->sourceLines);
    WyxPassBench::Run(*wyx, path);
    return wyx;
}

std::unique_ptr<CAsm24> RunSource(WyxPassBench& bench, const std::vector<std::string>& source) {
    auto wyx = bench.Make(source);
    WyxPassBench::Run(*wyx);
    return wyx;
}

TEST(WyxPreprocessor, LineMarkersNameTheFileAgainAfterAnInclude) {
    WyxPassBench bench;
    const std::string main = Fixture("main.wyx");
    auto wyx = RunFile(bench, main);
    ASSERT_EQ(wyx->LineArray().lines.size(), 5u);
    const std::string part = GetMarkerItem(wyx->LineArray().lines[3], 'F');
    EXPECT_EQ(wyx->LineArray().lines[0], "; main;" + Esc + "F\"" + main + "\"S(1)");
    EXPECT_EQ(wyx->LineArray().lines[1], "\tDD 1;" + Esc + "S(2)");
    EXPECT_EQ(wyx->LineArray().lines[2], "$INCLUDE inc/part.inc;" + Esc + "S(3)");
    EXPECT_TRUE(part.ends_with("part.inc")) << part;
    EXPECT_EQ(GetMarkerItem(wyx->LineArray().lines[3], 'S'), "1");
    EXPECT_EQ(wyx->LineArray().lines[4], "\tDD 3;" + Esc + "F\"" + main + "\"S(4)");
    EXPECT_EQ(WyxPassBench::Words(*wyx, 3), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(MessagesOf(*wyx).empty());
}

TEST(WyxPreprocessor, EveryFileHasItsModuleAtItsListingLines) {
    WyxPassBench bench;
    const std::string main = Fixture("main.wyx");
    auto wyx = bench.Make({});
    const SequentialReadCache::CachedFile* file = bench.cache.Get(main);
    ASSERT_NE(file, nullptr);
    file->Read(wyx->sourceLines);
    wyx->Assemble(main, CAsm24::ModeLoad, 0);
    wyx->Assemble("", CAsm24::ModePass1, 0);
    wyx->Assemble("", CAsm24::ModePass2, 10);
    const std::string part = GetMarkerItem(wyx->LineArray().lines[3], 'F');
    EXPECT_EQ(bench.directory.LineIndexOf(main, 1, false), 11);
    EXPECT_EQ(bench.directory.LineIndexOf(part, 0, false), 13);
    EXPECT_EQ(bench.directory.LineIndexOf(main, 3, false), 14);
}

TEST(WyxPreprocessor, MissingIncludeStopsTheAssembly) {
    WyxPassBench bench;
    auto wyx = RunFile(bench, Fixture("missing.wyx"));
    EXPECT_EQ(wyx->LineArray().lines.size(), 2u); // nothing after the include line
    EXPECT_EQ(MessagesOf(*wyx).size(), 1u);
    EXPECT_TRUE(MessagesOf(*wyx)[0].ends_with("NOTHERE.INC: Cannot find include file, Wyx assembly stopped"))
        << MessagesOf(*wyx)[0];
}

TEST(WyxPreprocessor, SelfIncludeHitsTheDepthLimitOnce) {
    WyxPassBench bench;
    auto wyx = RunFile(bench, Fixture("self.wyx"));
    const std::vector<std::string> messages = MessagesOf(*wyx);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.ends_with("Preprocessor stack overflow"); }),
              1);
    EXPECT_EQ(wyx->HighestLocation(), 100); // every enclosing file goes on with its DD
}

TEST(WyxPreprocessor, DirectiveMessages) {
    WyxPassBench bench;
    auto wyx = RunSource(bench, {"$case", "$ENDIF", " EQU 1", " SET 2", "R0 SET 3", "%IF 1"});
    EXPECT_EQ(MessagesOf(*wyx), (std::vector<std::string>{
                                    "!E /work/src/prog.wyx(1): $CASE: Unknown preprocessor directive",
                                    "!E /work/src/prog.wyx(2): $ENDIF/$ELSE/$ELSIF : Missing $IF/$IFDEF/$IFNDEF",
                                    "!E /work/src/prog.wyx(3): No label for EQU",
                                    "!E /work/src/prog.wyx(4): No label for SET",
                                    "!E /work/src/prog.wyx(5): R0: reserved keyword",
                                    "!E /work/src/prog.wyx(5): R0: Cannot modify symbol",
                                    "!E /work/src/prog.wyx(5): SET: cannot evaluate or assign argument",
                                }));
}

TEST(WyxPreprocessor, EquAndSetAreKnownToLaterConditions) {
    WyxPassBench bench;
    auto wyx = RunSource(
        bench, {"A EQU B+1", "B EQU 2", "C SET 1", "C SET C+A", "$IF C=4", " DD 1", "$ELSE", " DD 2", "$ENDIF"});
    EXPECT_EQ(WyxPassBench::Words(*wyx, 1), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(MessagesOf(*wyx).empty());
}

TEST(WyxPreprocessor, PredefinedSymbols) {
    WyxPassBench bench;
    auto wyx = bench.Make({" DD A", " DD B"});
    wyx->defines = {"A=5+1", "B"};
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(WyxPassBench::Words(*wyx, 2), (std::vector<uint32_t>{6, 1}));
    EXPECT_EQ(wyx->LineArray().lines.size(), 2u); // no line is written for them
}

TEST(WyxPreprocessor, LoopWithAFractionConditionRunsAThousandTimes) {
    WyxPassBench bench;
    auto wyx = RunSource(bench, {"N SET 0", "$DO", "N SET N+1", "$LOOP 0.5", " DD N"});
    EXPECT_EQ(WyxPassBench::Words(*wyx, 1), (std::vector<uint32_t>{1000}));
    EXPECT_EQ(MessagesOf(*wyx), (std::vector<std::string>{
                                    "!E /work/src/prog.wyx(4): MACRO: maximum loop iterations reached (1000)",
                                    "!E /work/src/prog.wyx(5): MACRO: $DO, no matching $LOOP",
                                }));
}

TEST(WyxPreprocessor, LoopEndsWhenItsConditionTurnsFalse) {
    WyxPassBench bench;
    auto wyx = RunSource(bench, {"N SET 0", "$DO", " DD N", "N SET N+1", "$LOOP N<3", "$LOOP 1", "$DO", "$LOOP FOO"});
    EXPECT_EQ(WyxPassBench::Words(*wyx, 3), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(wyx->HighestLocation(), 3);
    EXPECT_EQ(MessagesOf(*wyx), (std::vector<std::string>{
                                    "!E /work/src/prog.wyx(6): MACRO: no matching $DO for $LOOP",
                                    "!E /work/src/prog.wyx(8): $LOOP: cannot evaluate expr",
                                }));
}

TEST(WyxPreprocessor, NestedLoopsStopAtTheLineLimit) {
    WyxPassBench bench;
    CAsm24 wyx(bench.env, bench.owner.WyxInclusion(), bench.directory, CpuClass::Generic(), bench.cache);
    // A line array that may hold only a few lines.
    wyx.Preprocessor().SetLineLimit(500);
    wyx.sourceLines = {"$DO", "$DO", "$LOOP 1", "$LOOP 1", " DD 1"};
    wyx.outputFolder = "/work/src/";
    WyxPassBench::Run(wyx);
    EXPECT_EQ(wyx.LineArray().lines.size(), 500u);
    EXPECT_EQ(wyx.HighestLocation(), 0); // nothing after the loops was laid out
    EXPECT_EQ(MessagesOf(wyx).front(),
              "!E /work/src/prog.wyx(3): Wyx source too long after preprocessing, Wyx assembly stopped");
}

TEST(WyxPreprocessor, TheHundredAndFirstNestedDoRestartsTheInnermost) {
    WyxPassBench bench;
    auto wyx = RunSource(bench, std::vector<std::string>(101, "$DO"));
    EXPECT_EQ(MessagesOf(*wyx), (std::vector<std::string>{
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
    for (const Case& c :
         {Case{"$DEBUG 5", 2, 0}, Case{"$DEBUG -3", 0, 0}, Case{"$DEBUG", 1, 0}, Case{"$DEBUG FOO", 1, 1}}) {
        WyxPassBench bench;
        auto wyx = RunSource(bench, {c.line});
        EXPECT_EQ(wyx->macroDebugLevel, c.level) << c.line;
        EXPECT_EQ(MessagesOf(*wyx).size(), c.messages) << c.line;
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
    WyxPassBench bench;
    auto wyx = RunSource(bench, c.source);
    EXPECT_EQ(WyxPassBench::Words(*wyx, c.words.size()), c.words);
    EXPECT_EQ(wyx->HighestLocation(), static_cast<int32_t>(c.words.size()));
    EXPECT_EQ(MessagesOf(*wyx), c.messages);
}

const std::string E = "!E /work/src/prog.wyx(";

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
    WyxPassBench bench;
    auto wyx = bench.Make({});
    WyxPreprocessCall call;
    std::vector<std::string> input(7, " DD 0");
    input[0] = "$IF 0";
    input.push_back(" DD 7");
    input.push_back(" DD 8;" + Esc + "S(3)M");
    input.push_back(" DD 9;" + Esc + "S(4)I");
    input.push_back("$ENDIF");
    std::vector<std::string> collected;
    const size_t close = wyx->Preprocessor().CollectConditionalBlock(
        wyx->Here(), call, SplitWyxStatement(PrepareLine(wyx->state, *wyx, wyx->Here(), input[0], false)), input, 0,
        collected, false);
    EXPECT_EQ(close, 10u);
    ASSERT_EQ(collected.size(), 10u);
    EXPECT_EQ(collected[6], "; DD 7;" + Esc + "S(8)I");
    EXPECT_EQ(collected[7], "; DD 8;" + Esc + "S(3)MI");
    EXPECT_EQ(collected[8], "; DD 9;" + Esc + "S(4)I");
    EXPECT_EQ(collected[9], ";$ENDIF;" + Esc + "S(11)I");
}

TEST(WyxConditional, NolistIfDropsTheLinesNotTaken) {
    WyxPassBench bench;
    auto wyx = RunSource(bench, {"$NOLIST IF", "$IF 0", " DD 1", "$ELSE", " DD 2", "$ENDIF"});
    EXPECT_TRUE(wyx->Preprocessor().NoListConditionals());
    EXPECT_EQ(wyx->LineArray().lines.size(), 5u); // " DD 1" is gone; $ELSE and $ENDIF stay as comments
    EXPECT_EQ(WyxPassBench::Words(*wyx, 1), (std::vector<uint32_t>{2}));
    const std::vector<std::string> listing = LinesOf(wyx->Listing());
    EXPECT_NE(std::find(listing.begin(), listing.end(), "\t\t\t$ELSE"), listing.end());
}

// A stand-in for the macro language: each "TWICE" line expands into two IRET lines, as a
// macro call does (the call line disabled, the expansion lines marked M).
class TwiceSteps : public WyxRunSteps {
public:
    using WyxRunSteps::WyxRunSteps;

    void Preprocess(const std::string& fileName) override {
        WyxRunSteps::Preprocess(fileName);
        std::vector<std::string>& lines = Assembler().LineArray().lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (StripLineMarker(lines[i]) != " TWICE")
                continue;
            int number = -1;
            GetMarkerItem(lines[i], 'S', &number);
            lines[i] = "$" + lines[i] + "D";
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, 2, " IRET" + MakeLineMarker(number));
            i += 2;
        }
    }
};

TEST(WyxListing, ExpansionLinesAreMarkedAndCompactedUnderNolistMacro) {
    WyxPassBench bench;
    CAsm24 wyx(bench.env, bench.owner.WyxInclusion(), bench.directory, CpuClass::Generic(), bench.cache);
    wyx.SetRunSteps(std::make_unique<TwiceSteps>(wyx.StepParts()));
    wyx.sourceLines = {" TWICE", "$NOLIST MACRO", " TWICE", "$LIST MACRO"};
    wyx.outputFolder = "/work/src/";
    WyxPassBench::Run(wyx);
    EXPECT_EQ(LinesOf(wyx.Listing()),
              (std::vector<std::string>{"\t\t\t TWICE", "M000\t2004C0\t IRET", "M001\t2004C0\t IRET",
                                        "\t\t\t$NOLIST MACRO", "M002\t2004C0\t\t TWICE", "M003\t2004C0\t",
                                        "\t\t\t$LIST MACRO", "!0 error(s) 0 warning(s)"}));
    EXPECT_EQ(wyx.HighestLocation(), 4);
}

} // namespace
} // namespace qor
