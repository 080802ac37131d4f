#include "asm/kyv/front/KyvSymbolTable.h"
#include "test_wyx_pass_bench.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

struct DataCase {
    const char* name;
    std::vector<std::string> source;
    std::vector<uint32_t> words;
    std::vector<std::string> messages;
};

class WyxDataStatements : public ::testing::TestWithParam<DataCase> {};

TEST_P(WyxDataStatements, WordsAndWarnings) {
    const DataCase& c = GetParam();
    WyxPassBench bench;
    auto wyx = bench.Make(c.source);
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(WyxPassBench::Words(*wyx, c.words.size()), c.words);
    EXPECT_EQ(wyx->HighestLocation(), static_cast<int32_t>(c.words.size()));
    EXPECT_EQ(MessagesOf(*wyx), c.messages);
}

const std::string At = "!W3 /work/src/prog.wyx(";

INSTANTIATE_TEST_SUITE_P(
    Cases, WyxDataStatements,
    ::testing::Values(
        DataCase{"FractionsScaleByTheFormatIntegersDoNot",
                 {" FIXFORMAT 1.8.15", " DD 0.5", " DD 1", " DD 1.0"},
                 {0x004000, 0x000001, 0x008000},
                 {}},
        DataCase{"EveryFormat",
                 {" FIXFORMAT 1.2.21", " DD 0.5", " FIXFORMAT 1.15.8", " DD 0.5", " FIXFORMAT 1.0.23", " DD 0.5"},
                 {0x100000, 0x000080, 0x400000},
                 {}},
        DataCase{"InvalidFormatKeepsTheFormat",
                 {" FIXFORMAT 1.8.15", " FIXFORMAT 2.8", " DD 0.5"},
                 {0x004000},
                 {"!E /work/src/prog.wyx(2): Invalid Fixed Format"}},
        DataCase{"RoundingToOneWarnsAsAPossibleNegative",
                 {" DD 0.999999999", " DD -1.0"},
                 {0x800000, 0x800000},
                 {At + "1): Potential argument overflow (800000H, maybe -1.00?)"}},
        DataCase{
            "WordsBeyond24Bits",
            {" DD 1000000H", " DD -800001H"},
            {0x000000, 0x7FFFFF},
            {At + "1): Potential argument overflow (1000000H)", At + "2): Potential argument underflow (FF7FFFFFH)"}},
        DataCase{"SixteenBitWordsGoToTheUpperBytes",
                 {" DW 1234H", " DW 12345H", " DW -1"},
                 {0x123400, 0x234500, 0xFFFF00},
                 {"!W2 /work/src/prog.wyx(2): Argument overflow (12345H)"}},
        DataCase{"DoubleWordsLowWordFirst", {" DQ 0.5", " DQ 1"}, {0x000000, 0x400000, 0x000000, 0x000001}, {}},
        DataCase{"FillWithIncrement", {" DS 3,7,2"}, {7, 9, 11}, {}},
        DataCase{"FillInTheFormatIncrementAsInteger", {" FIXFORMAT 1.8.15", " DS 2,0.5,1"}, {0x004000, 0x004001}, {}},
        DataCase{"BadFillIsDroppedAndOnlyReserves",
                 {" DS 2,NOPE", " DD 5"},
                 {0, 0, 5},
                 {"!E /work/src/prog.wyx(1): Invalid Fill Argument NOPE"}},
        DataCase{"SeveralOperandsOneWordEach", {" DD 1,2,3"}, {1, 2, 3}, {}},
        DataCase{"MissingArgument", {" DD", " DD 4"}, {4}, {"!E /work/src/prog.wyx(1): Missing argument"}}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return std::string(info.param.name); });

TEST(WyxPasses, ReserveAdvancesWithoutWordsAndATrailingReserveIsNotCounted) {
    WyxPassBench bench;
    auto wyx = bench.Make({" DS 3", "A IRET", " DS 5"});
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(wyx->Image().Cell(3), 0x2004C0u);
    EXPECT_EQ(wyx->Image().Cell(0), 0u);
    EXPECT_EQ(wyx->HighestLocation(), 4);
    EXPECT_TRUE(MessagesOf(*wyx).empty());
}

TEST(WyxPasses, ReserveBeyondTheRamIsReportedInPass1) {
    WyxPassBench bench;
    auto wyx = bench.Make({" DS 2049"});
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(MessagesOf(*wyx),
              (std::vector<std::string>{"!E /work/src/prog.wyx(1): RAM address overflow (2048): 2049"}));
}

TEST(WyxPasses, AHugeFillStopsAtTheFirstWordOutsideTheRam) {
    WyxPassBench bench;
    auto wyx = bench.Make({" ORG 2046", " DS 100000,1"});
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(wyx->Image().Cell(2047), 1u);
    EXPECT_EQ(wyx->ErrorCount(), 2); // pass 1's overflow and the emitter's refusal
    EXPECT_EQ(MessagesOf(*wyx).back(), "!E /work/src/prog.wyx(2): RAM address overflow (2048): 2048");
}

TEST(WyxPasses, ModRaisesToTheNextMultipleAndLabelsFollow) {
    WyxPassBench bench;
    auto wyx = bench.Make({" ORG 21H", "A MOD 16", " IRET", "B MOD 16", " IRET", " MOD 0"});
    WyxPassBench::Run(*wyx);
    WyxValue a;
    WyxValue b;
    ASSERT_TRUE(wyx->LookupSymbol(wyx->Here(), "A", a));
    ASSERT_TRUE(wyx->LookupSymbol(wyx->Here(), "B", b));
    EXPECT_EQ(a.value.IntValue(), 0x30);
    EXPECT_EQ(b.value.IntValue(), 0x40); // 0x31 moves on; 0x40 itself stays
    EXPECT_EQ(wyx->Image().Cell(0x30), 0x2004C0u);
    EXPECT_EQ(wyx->Image().Cell(0x40), 0x2004C0u);
    EXPECT_EQ(MessagesOf(*wyx), (std::vector<std::string>{
                                    "!E /work/src/prog.wyx(6): MOD, argument does not resolve to reasonable value"}));
}

TEST(WyxPasses, SetValueThatChangesBetweenPassesGivesAPhaseError) {
    WyxPassBench bench;
    auto wyx = bench.Make({"N SET LATER", " DS N", "HERE IRET", "LATER IRET"});
    WyxPassBench::Run(*wyx);
    const std::vector<std::string> messages = MessagesOf(*wyx);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "!E /work/src/prog.wyx(3): Phase error between passes"),
              messages.end());
}

TEST(WyxPasses, LabelColonIsDroppedOnlyOnALineOfItsOwn) {
    WyxPassBench bench;
    auto wyx = bench.Make({"START:", "BACK: IRET", " JMP START"});
    WyxPassBench::Run(*wyx);
    WyxValue start;
    EXPECT_TRUE(wyx->LookupSymbol(wyx->Here(), "START", start));
    EXPECT_EQ(MessagesOf(*wyx), (std::vector<std::string>{"!E /work/src/prog.wyx(2): BACK:: Invalid symbol syntax"}));
}

TEST(WyxPasses, ErrorStatementReportsItsWholeMessage) {
    WyxPassBench bench;
    auto wyx = bench.Make({" ERROR 0, 'never'", " ERROR 1, 'too big'", " ERROR 0.00000001, 'rounds to 0'",
                           " ERROR 2, 'say \"no\" here'"});
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(MessagesOf(*wyx), (std::vector<std::string>{"!E /work/src/prog.wyx(2): ERROR: too big",
                                                          "!E /work/src/prog.wyx(4): ERROR: say \"no\" here"}));
    // A double quote inside the message does not cut it short under its line.
    const std::vector<std::string> listing = LinesOf(wyx->Listing());
    EXPECT_NE(std::find(listing.begin(), listing.end(), "!E prog.wyx(4): ERROR: say 'no' here"), listing.end());
}

TEST(WyxPasses, ListingShapes) {
    WyxPassBench bench;
    auto wyx =
        bench.Make({"; note", "X EQU 5", "N SET 2", "HERE:", " DD 1,2", " DS 2", " DS 2,3", " IRET", " ERROR 0,'x'"});
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(LinesOf(wyx->Listing()),
              (std::vector<std::string>{"\t\t\t; note", "\t000005\tX EQU 5", "\t00000002\tN SET 2",
                                        "000\t\t\tHERE:", "000\t000001 \t DD 1,2", "001\t000002 ", "002\t\t\t DS 2",
                                        "004\t000003\t DS 2,3", "005\t000003\t\tdd\t0x000003", "006\t2004C0\t IRET",
                                        "\t\t ERROR 0,'x'", "!0 error(s) 0 warning(s)"}));
}

TEST(WyxPasses, NolistHidesLinesUntilList) {
    WyxPassBench bench;
    auto wyx = bench.Make({" IRET", "$NOLIST", " IRET", "$LIST", " IRET", "$NOLIST FOO", " IRET"});
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(LinesOf(wyx->Listing()),
              (std::vector<std::string>{
                  "000\t2004C0\t IRET", "\t\t\t$NOLIST", "\t\t\t$LIST", "002\t2004C0\t IRET", "\t\t\t$NOLIST FOO",
                  "!W3 prog.wyx(6): Unrecognized parameter, assuming $NOLIST", "!0 error(s) 1 warning(s)"}));
}

TEST(WyxPasses, CompressedProgramStartsEveryPass2AfreshAndMatchesItsTrial) {
    WyxPassBench bench;
    auto wyx = bench.Make({" DD 0.5", " FIXFORMAT 1.8.15", " DD 0.5", "$NOLIST"});
    wyx->placement.deflate = true;
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(wyx->ErrorCount(), 0);
    EXPECT_EQ(WyxPassBench::Words(*wyx, 2), (std::vector<uint32_t>{0x400000, 0x004000}));
    EXPECT_EQ(wyx->Listing().Count(), 5u); // the final pass lists from the top
}

TEST(WyxPasses, LabelsAndSignatureAreRecordedInTheDirectory) {
    WyxPassBench bench;
    auto wyx = bench.Make({" IRET", "BACK IRET", "SIG DD $SIGNATURE"});
    wyx->signature = 0xABCDEF;
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(wyx->Image().Cell(2), 0xABCDEFu);
    int32_t value = 0;
    uint32_t kind = 0;
    std::string source;
    int32_t extra = 0;
    ASSERT_TRUE(bench.directory.FindSymbol("dsp1:BACK", value, kind, source, extra, false));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(source, "/work/src/prog.wyx");
    EXPECT_EQ(bench.directory.GetWyxProgramName(0), "DSP1");
}

TEST(WyxPasses, TrailingFillCountsInTheSizeOfPass1) {
    WyxPassBench bench;
    auto wyx = bench.Make({" IRET", " DS 3,7,2", " DS 4"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->Assemble("", CAsm24::ModePass1, 0);
    EXPECT_EQ(wyx->HighestLocation(), 4); // what the including program reserves
    wyx->Assemble("", CAsm24::ModePass2, 0);
    EXPECT_EQ(wyx->HighestLocation(), 4);
    EXPECT_EQ(wyx->Image().Size(), 4);
}

TEST(WyxPasses, RelocatableKyvReferenceIsMarkedAndTravelsWithTheWord) {
    WyxPassBench bench;
    bench.owner.SymbolTable().DefineUnchecked("KV", 0x10,
                                              SymbolFlag::AreaRelative | (2u << SymbolFlag::AreaIndexShift));
    auto wyx = bench.Make({" DD :KV+1"});
    WyxPassBench::Run(*wyx);
    EXPECT_EQ(LinesOf(wyx->Listing())[0], "000\t000011 R\t DD :KV+1");
    EXPECT_EQ(LinesOf(wyx->ObjectLines()), (std::vector<std::string>{"V 000000 000011 AW0002"}));
}

TEST(WyxPasses, ValuesThatDoNotEvaluate) {
    for (const bool oldSyntax : {false, true}) {
        WyxPassBench bench;
        auto wyx = bench.Make({" DS NOPE", " ORG NOPE", " DD NOPE", "X EQU NOPE", " DD 1"});
        wyx->oldSyntax = oldSyntax;
        WyxPassBench::Run(*wyx);
        const std::vector<std::string> messages = MessagesOf(*wyx);
        const auto has = [&](const std::string& text) {
            return std::find(messages.begin(), messages.end(), "!E /work/src/prog.wyx(" + text) != messages.end();
        };
        if (oldSyntax) {
            EXPECT_TRUE(has("1): DS, argument does not resolve to value"));
            EXPECT_TRUE(has("2): ORG, argument does not resolve to value"));
            EXPECT_TRUE(has("3): Argument does not resolve to value"));
        } else {
            EXPECT_TRUE(has("1): NOPE: Undefined symbol"));
            EXPECT_TRUE(has("3): NOPE: Undefined symbol"));
        }
        EXPECT_TRUE(has("4): EQU: cannot evaluate or assign argument"));
        // The failed DD still takes its word, so the next one follows it.
        EXPECT_EQ(WyxPassBench::Words(*wyx, 2), (std::vector<uint32_t>{0, 1})) << oldSyntax;
    }
}

// With debug number 3, as the including assembly would give it.
std::vector<std::string> DebugRecordsOf(const std::vector<std::string>& source, bool debug = true) {
    WyxPassBench bench;
    auto wyx = bench.Make(source);
    wyx->debugRecords = debug;
    wyx->debugNumber = 3;
    wyx->debugBase = 0x100;
    wyx->signature = 0x123456;
    WyxPassBench::Run(*wyx);
    std::vector<std::string> records;
    for (const std::string& record : wyx->DebugRecords())
        if (record.find(".dbsym") != std::string::npos)
            records.push_back(record);
    return records;
}

TEST(WyxDebugRecords, LabelRecords) {
    EXPECT_EQ(DebugRecordsOf({"TAB DW 1,2,3", "NEXT IRET"}),
              (std::vector<std::string>{"3 .dbsym e TAB TAB A[3:3]ks", "3 .dbsym e NEXT NEXT $"}));
    EXPECT_EQ(DebugRecordsOf({"V DW 1", " DD 2", " ORG 10"}), (std::vector<std::string>{"3 .dbsym e V V A[2:2]kD"}));
    EXPECT_EQ(DebugRecordsOf({"BUF DS 4", "NEXT:"}),
              (std::vector<std::string>{"3 .dbsym e BUF BUF A[4:4]kD", "3 .dbsym e NEXT NEXT D"}));
    EXPECT_EQ(DebugRecordsOf({"LOOP IRET"}), (std::vector<std::string>{"3 .dbsym e LOOP LOOP $"}));
    EXPECT_EQ(DebugRecordsOf({"X EQU 5", "HERE EQU $", " DD 1,2"}),
              (std::vector<std::string>{"3 .dbsym e X X D", "3 .dbsym e HERE HERE A[2:2]kD"}));
    EXPECT_EQ(DebugRecordsOf({" DD 1", "S DD $SIGNATURE"}),
              (std::vector<std::string>{"3 .dbsym l $SIGNATURE 17970262 kD", "3 .dbsym e S S D"}));
    EXPECT_TRUE(DebugRecordsOf({"TAB DW 1,2,3", "NEXT IRET"}, false).empty());
}

// A DW, even without a label, keeps the DD lines after it from writing line records until
// the next label.
TEST(WyxDebugRecords, FileFunctionAndLineRecords) {
    WyxPassBench bench;
    auto wyx = bench.Make({" IRET", "", " IRET", " DW 1", " DD 2", "L DD 3"});
    wyx->debugRecords = true;
    wyx->debugNumber = 3;
    wyx->debugBase = 0x100;
    WyxPassBench::Run(*wyx, "C:\\dsp\\prog.wyx");
    EXPECT_EQ(LinesOf(wyx->DebugRecords()),
              (std::vector<std::string>{"3 .dbfile C*|dsp|prog.wyx", "3 .dbfunc e DSP1: 256 fv", "3 .dbline 1 100",
                                        "3 .dbline 3 101", "3 .dbline 6 104", "3 .dbsym e L L kD"}));
}

} // namespace
} // namespace qor
