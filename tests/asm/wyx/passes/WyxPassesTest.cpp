/*
 * Runs short Wyx sources through AssembleWyx and compares what comes out: image words, messages,
 * listing rows, object lines and debug records. The data statements are covered by a table whose
 * rows pair a source with its words and messages; the tests after it take one behaviour each.
 * Sources are given as a list of lines, so the number in a message is the position in that list,
 * counted from 1. Label records are compared through a helper that keeps just the .dbsym entries,
 * while the last test looks at the whole record stream.
 */
#include "asm/base/SymbolRecord.h"
#include "asm/object/ProgramSymbolDirectory.h"

#include "support/WyxAssembly.h"
#include "support/WyxNoIncluder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor::test {
namespace {

// The name becomes part of the generated test's name, so it must be unique and a valid identifier.
// The words are those from address 0 upwards, reserved gaps included as zeros.
struct DataCase {
    const char* name;
    std::vector<std::string> source;
    std::vector<uint32_t> words;
    std::vector<std::string> messages;
};

class WyxDataStatements : public ::testing::TestWithParam<DataCase> {};

TEST_P(WyxDataStatements, WordsAndWarnings) {
    const DataCase& c = GetParam();
    const WyxAssembly a = AssembleWyx({.source = c.source});
    EXPECT_EQ(a.Words(c.words.size()), c.words);
    // The length of the expected list doubles as the expected highest location, so a statement
    // that lays out a word too many fails here although the comparison above asks just for the
    // listed words.
    EXPECT_EQ(a.highestLocation, static_cast<int32_t>(c.words.size()));
    EXPECT_EQ(a.messages, c.messages);
}

// Start of a level 3 warning up to the opening bracket; a row appends the line number and the
// rest. The DW row spells its text out because its warning is level 2.
const std::string At = "!W3 /work/src/prog.wyx(";

// A fraction is multiplied by two to the last number of the format: 0.5 gives 0x4000 in 1.8.15 and
// 0x80 in 1.15.8. With no FIXFORMAT the scale is 2^23, so 0.999999999 rounds to 0x800000, the same
// word as -1.0, hence the warning. Values too wide keep their low bits: DD 1000000H leaves 0, and
// DW 12345H leaves 2345H, shifted up one byte to 0x234500. An invalid format leaves the previous
// one in force. The fill DS 3,7,2 counts 7, 9, 11.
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
    const WyxAssembly a = AssembleWyx({.source = {" DS 3", "A IRET", " DS 5"}});
    EXPECT_EQ(a.image.at(3), 0x2004C0u);
    // The three reserved words lie below the IRET at address 3 and read as zero.
    EXPECT_EQ(a.image.at(0), 0u);
    // One past the IRET. The last DS 5 would take the location to 9, but no word follows it, so it
    // does not count.
    EXPECT_EQ(a.highestLocation, 4);
    EXPECT_TRUE(a.messages.empty());
}

TEST(WyxPasses, ReserveBeyondTheRamIsReportedInPass1) {
    const WyxAssembly a = AssembleWyx({.source = {" DS 2049"}});
    // The number in brackets is the RAM size, the one after the colon the location reached: 0 +
    // 2049. The exact list also shows that pass 2 does not report the same line again.
    EXPECT_EQ(a.messages, (std::vector<std::string>{"!E /work/src/prog.wyx(1): RAM address overflow (2048): 2049"}));
}

// The fill would run on to address 102046. Stopping at the first refused address, 2048, keeps this
// to one refusal instead of one for each remaining word.
TEST(WyxPasses, AHugeFillStopsAtTheFirstWordOutsideTheRam) {
    const WyxAssembly a = AssembleWyx({.source = {" ORG 2046", " DS 100000,1"}});
    EXPECT_EQ(a.image.at(2047), 1u);
    EXPECT_EQ(a.errors, 2); // pass 1's overflow and the emitter's refusal
    EXPECT_EQ(a.messages.back(), "!E /work/src/prog.wyx(2): RAM address overflow (2048): 2048");
}

// From 0x21 the next multiple of 16 is 0x30, where A and its one-word IRET go. That leaves the
// location at 0x31, so B goes to 0x40. A multiple of 0 does not exist, so the last MOD is an
// error.
TEST(WyxPasses, ModRaisesToTheNextMultipleAndLabelsFollow) {
    const WyxAssembly a = AssembleWyx(
        {.source = {" ORG 21H", "A MOD 16", " IRET", "B MOD 16", " IRET", " MOD 0"}, .lookups = {"A", "B"}});
    // The counts are asserted so that a missing label ends the test before its value is read.
    ASSERT_EQ(a.symbols.count("A"), 1u);
    ASSERT_EQ(a.symbols.count("B"), 1u);
    EXPECT_EQ(a.Value("A"), 0x30);
    EXPECT_EQ(a.Value("B"), 0x40); // 0x31 moves on; 0x40 itself stays
    EXPECT_EQ(a.image.at(0x30), 0x2004C0u);
    EXPECT_EQ(a.image.at(0x40), 0x2004C0u);
    EXPECT_EQ(a.messages, (std::vector<std::string>{
                              "!E /work/src/prog.wyx(6): MOD, argument does not resolve to reasonable value"}));
}

TEST(WyxPasses, SetValueThatChangesBetweenPassesGivesAPhaseError) {
    const WyxAssembly a = AssembleWyx({.source = {"N SET LATER", " DS N", "HERE IRET", "LATER IRET"}});
    const std::vector<std::string> messages = a.messages;
    // The message is searched for, not compared as a full list, so the test does not fix what else
    // is reported.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "!E /work/src/prog.wyx(3): Phase error between passes"),
              messages.end());
}

// With a statement on the same line the colon stays part of the symbol, which is why the message
// shows two: one from BACK: and one from the message itself. START is stored without its colon, so
// the JMP finds it.
TEST(WyxPasses, LabelColonIsDroppedOnlyOnALineOfItsOwn) {
    const WyxAssembly a = AssembleWyx({.source = {"START:", "BACK: IRET", " JMP START"}, .lookups = {"START"}});
    EXPECT_EQ(a.symbols.count("START"), 1u);
    EXPECT_EQ(a.messages, (std::vector<std::string>{"!E /work/src/prog.wyx(2): BACK:: Invalid symbol syntax"}));
}

TEST(WyxPasses, ErrorStatementReportsItsWholeMessage) {
    const WyxAssembly a = AssembleWyx({.source = {" ERROR 0, 'never'", " ERROR 1, 'too big'",
                                                  " ERROR 0.00000001, 'rounds to 0'", " ERROR 2, 'say \"no\" here'"}});
    EXPECT_EQ(a.messages, (std::vector<std::string>{"!E /work/src/prog.wyx(2): ERROR: too big",
                                                    "!E /work/src/prog.wyx(4): ERROR: say \"no\" here"}));
    // A double quote inside the message does not cut it short under its line.
    const std::vector<std::string> listing = a.listing;
    EXPECT_NE(std::find(listing.begin(), listing.end(), "!E prog.wyx(4): ERROR: say 'no' here"), listing.end());
}

// A row holds location, word and source text. EQU shows its value in six digits and SET in eight,
// both without a location. The second word of DD 1,2 gets a row without source text, a plain
// reserve has a location but no word, and the second word of the fill is shown as a dd line of its
// own.
TEST(WyxPasses, ListingShapes) {
    const WyxAssembly a = AssembleWyx(
        {.source = {"; note", "X EQU 5", "N SET 2", "HERE:", " DD 1,2", " DS 2", " DS 2,3", " IRET", " ERROR 0,'x'"}});
    EXPECT_EQ(a.listing,
              (std::vector<std::string>{"\t\t\t; note", "\t000005\tX EQU 5", "\t00000002\tN SET 2",
                                        "000\t\t\tHERE:", "000\t000001 \t DD 1,2", "001\t000002 ", "002\t\t\t DS 2",
                                        "004\t000003\t DS 2,3", "005\t000003\t\tdd\t0x000003", "006\t2004C0\t IRET",
                                        "\t\t ERROR 0,'x'", "!0 error(s) 0 warning(s)"}));
}

TEST(WyxPasses, NolistHidesLinesUntilList) {
    const WyxAssembly a =
        AssembleWyx({.source = {" IRET", "$NOLIST", " IRET", "$LIST", " IRET", "$NOLIST FOO", " IRET"}});
    // The hidden IRET still takes address 1, so the next one listed is at 002. The $NOLIST line
    // itself is shown, and so is a warning raised on it. An unknown parameter still switches the
    // listing off, which hides the last IRET.
    EXPECT_EQ(a.listing, (std::vector<std::string>{"000\t2004C0\t IRET", "\t\t\t$NOLIST", "\t\t\t$LIST",
                                                   "002\t2004C0\t IRET", "\t\t\t$NOLIST FOO",
                                                   "!W3 prog.wyx(6): Unrecognized parameter, assuming $NOLIST",
                                                   "!0 error(s) 1 warning(s)"}));
}

// Both the format and the listing switch change during the source. If either survived from the
// trial into the final pass, the first DD would become 0x004000 or the listing would start hidden.
// The five rows are the four source lines and the closing count.
TEST(WyxPasses, CompressedProgramStartsEveryPass2AfreshAndMatchesItsTrial) {
    const WyxAssembly a =
        AssembleWyx({.source = {" DD 0.5", " FIXFORMAT 1.8.15", " DD 0.5", "$NOLIST"}, .placement = {.deflate = true}});
    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(a.Words(2), (std::vector<uint32_t>{0x400000, 0x004000}));
    EXPECT_EQ(a.listing.size(), 5u); // the final pass lists from the top
}

TEST(WyxPasses, LabelsAndSignatureAreRecordedInTheDirectory) {
    ProgramSymbolDirectory directory;
    const WyxAssembly a = AssembleWyx(
        {.source = {" IRET", "BACK IRET", "SIG DD $SIGNATURE"}, .signature = 0xABCDEF, .directory = &directory});
    EXPECT_EQ(a.image.at(2), 0xABCDEFu);
    int32_t value = 0;
    uint32_t kind = 0;
    std::string source;
    int32_t extra = 0;
    // The symbol is found under the program name in lower case and a colon, although the program
    // name itself is kept as DSP1.
    ASSERT_TRUE(directory.FindSymbol("dsp1:BACK", value, kind, source, extra, false));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(source, "/work/src/prog.wyx");
    EXPECT_EQ(directory.GetWyxProgramName(0), "DSP1");
}

// A fill writes words, so it counts where a plain reserve would not: 1 + 3 gives 4, and the DS 4
// behind it adds nothing.
TEST(WyxPasses, TrailingFillCountsInTheSizeOfPass1) {
    const WyxAssembly a = AssembleWyx({.source = {" IRET", " DS 3,7,2", " DS 4"}});
    EXPECT_EQ(a.afterPass1.highestLocation, 4); // what the including program reserves
    EXPECT_EQ(a.highestLocation, 4);
    EXPECT_EQ(a.image.size(), 4u);
}

// KV is 0x10 in area 2, so KV+1 gives the word 0x11. The area does not change the word: it shows
// as the R in the listing and as the AW0002 that ends the object line.
TEST(WyxPasses, RelocatableKyvReferenceIsMarkedAndTravelsWithTheWord) {
    WyxNoIncluder includer;
    includer.symbols["KV"] = {0x10, SymbolFlag::AreaRelative | (2u << SymbolFlag::AreaIndexShift)};
    const WyxAssembly a = AssembleWyx({.source = {" DD :KV+1"}, .includer = &includer});
    EXPECT_EQ(a.listing[0], "000\t000011 R\t DD :KV+1");
    EXPECT_EQ(a.objectLines, (std::vector<std::string>{"V 000000 000011 AW0002"}));
}

TEST(WyxPasses, ValuesThatDoNotEvaluate) {
    for (const bool oldSyntax : {false, true}) {
        // The failing DS and ORG leave the location at 0, so the failing DD is word 0 and DD 1 is
        // word 1. The two syntaxes differ in wording: the old one names the statement, the other
        // the undefined symbol.
        const WyxAssembly a = AssembleWyx(
            {.source = {" DS NOPE", " ORG NOPE", " DD NOPE", "X EQU NOPE", " DD 1"}, .oldSyntax = oldSyntax});
        const std::vector<std::string> messages = a.messages;
        // Takes the message from its line number on, since the part before it is the same
        // throughout.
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
        EXPECT_EQ(a.Words(2), (std::vector<uint32_t>{0, 1})) << oldSyntax;
    }
}

// With debug number 3, as the including assembly would give it.
std::vector<std::string> DebugRecordsOf(const std::vector<std::string>& source, bool debug = true) {
    const WyxAssembly a = AssembleWyx(
        {.source = source, .debugRecords = debug, .debugNumber = 3, .debugBase = 0x100, .signature = 0x123456});
    std::vector<std::string> records;
    for (const std::string& record : a.debugRecords)
        if (record.find(".dbsym") != std::string::npos)
            records.push_back(record);
    return records;
}

TEST(WyxDebugRecords, LabelRecords) {
    // The number in A[3:3] is the count of words from the label to the next one. A label on an
    // instruction gets $ instead.
    EXPECT_EQ(DebugRecordsOf({"TAB DW 1,2,3", "NEXT IRET"}),
              (std::vector<std::string>{"3 .dbsym e TAB TAB A[3:3]ks", "3 .dbsym e NEXT NEXT $"}));
    // The count runs over both DW and DD, and the ORG ends it without adding the gap up to 10.
    EXPECT_EQ(DebugRecordsOf({"V DW 1", " DD 2", " ORG 10"}), (std::vector<std::string>{"3 .dbsym e V V A[2:2]kD"}));
    EXPECT_EQ(DebugRecordsOf({"BUF DS 4", "NEXT:"}),
              (std::vector<std::string>{"3 .dbsym e BUF BUF A[4:4]kD", "3 .dbsym e NEXT NEXT D"}));
    EXPECT_EQ(DebugRecordsOf({"LOOP IRET"}), (std::vector<std::string>{"3 .dbsym e LOOP LOOP $"}));
    // A label made with EQU $ is sized like an ordinary one, while the plain number 5 is not.
    EXPECT_EQ(DebugRecordsOf({"X EQU 5", "HERE EQU $", " DD 1,2"}),
              (std::vector<std::string>{"3 .dbsym e X X D", "3 .dbsym e HERE HERE A[2:2]kD"}));
    // 17970262 is 0x1123456: the signature 0x123456 plus 0x1000000.
    EXPECT_EQ(DebugRecordsOf({" DD 1", "S DD $SIGNATURE"}),
              (std::vector<std::string>{"3 .dbsym l $SIGNATURE 17970262 kD", "3 .dbsym e S S D"}));
    EXPECT_TRUE(DebugRecordsOf({"TAB DW 1,2,3", "NEXT IRET"}, false).empty());
}

// A DW, even without a label, keeps the DD lines after it from writing line records until
// the next label.
TEST(WyxDebugRecords, FileFunctionAndLineRecords) {
    const WyxAssembly a = AssembleWyx({.source = {" IRET", "", " IRET", " DW 1", " DD 2", "L DD 3"},
                                       .file = "C:\\dsp\\prog.wyx",
                                       .debugRecords = true,
                                       .debugNumber = 3,
                                       .debugBase = 0x100});
    // The colon and backslashes of the path are replaced. The base 0x100 appears in decimal in the
    // function record and in hexadecimal in the line records, where L, at location 4, gives 104.
    // The empty line has no record.
    EXPECT_EQ(a.debugRecords,
              (std::vector<std::string>{"3 .dbfile C*|dsp|prog.wyx", "3 .dbfunc e DSP1: 256 fv", "3 .dbline 1 100",
                                        "3 .dbline 3 101", "3 .dbline 6 104", "3 .dbsym e L L kD"}));
}

} // namespace
} // namespace qor::test
