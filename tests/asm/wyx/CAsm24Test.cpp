#include "asm/wyx/CAsm24.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/CAsm16.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/passes/KyvWyxInclusion.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/CAsm24.h"
#include "asm/wyx/WyxRunSteps.h"
#include "asm/wyx/front/WyxDiagnostics.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/output/WyxImageOutput.h"
#include "asm/wyx/passes/WyxPass2.h"
#include "common/ChipClasses.h"
#include "common/MemZip.h"
#include "common/SequentialFiles.h"

#include "test_wyx_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace {

// The diagnostics are a text array, the listing and object text packed lines.
template <class LineStore>
std::vector<std::string> Lines(const LineStore& array) {
    return {array.begin(), array.end()};
}

// A pass 2 scripted by the test in place of the assembler's own.
class ScriptedPass2 : public WyxRunSteps {
public:
    using WyxRunSteps::WyxRunSteps;

    std::function<void(CAsm24&, int32_t)> pass2;

    void Pass2Line(int32_t index) override { pass2(Assembler(), index); }
};

// The including Kyv assembler and what it was built with.
struct WyxBench {
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    TargetProfile target;
    CAsm16 owner{env, directory, target, 0, cache};

    std::unique_ptr<CAsm24> Make(const std::vector<std::string>& source, const CpuClass& cpu = CpuClass::Generic()) {
        auto wyx = std::make_unique<CAsm24>(env, owner.WyxInclusion(), directory, cpu, cache);
        wyx->sourceLines = source;
        wyx->outputFolder = "/work/out/";
        return wyx;
    }
    // Runs the three modes as the including assembly does.
    static void Run(CAsm24& wyx) {
        wyx.Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
        wyx.Assemble("", CAsm24::ModePass1, 0);
        wyx.Assemble("", CAsm24::ModePass2, 7);
    }
};

TEST(WyxImageCells, CutNeverGrowsTheImageAndClearsTheMarker) {
    WyxImage image;
    EXPECT_FALSE(image.Write(3, 0xABCDEF));
    EXPECT_TRUE(image.Write(3, 0x123456));
    EXPECT_FALSE(image.Write(-1, 1)); // outside the image: nothing written
    image.CutTo(0x7FFFFFFF);
    EXPECT_EQ(image.Size(), WyxImage::ResetCells);
    EXPECT_EQ(image.Cell(0), 0u);
    EXPECT_EQ(image.Cell(3), 0x123456u);
    image.CutTo(-5);
    EXPECT_EQ(image.Size(), 0);
    EXPECT_TRUE(image.Bytes().empty());
}

TEST(Asm24Frame, AssemblesLabelsAndInstructions) {
    WyxBench bench;
    auto wyx = bench.Make({"START:", " LI X1,5", " IRET", "NEXT IRET"});
    wyx->placement.start = 0x10;
    wyx->placement.area = 1;
    WyxBench::Run(*wyx);

    EXPECT_EQ(wyx->Image().Cells(), (std::vector<uint32_t>{0xF20005, 0x2004C0, 0x2004C0}));
    EXPECT_EQ(wyx->HighestLocation(), 3);
    EXPECT_EQ(wyx->Pass2().LineIndexBase(), 7);
    // Three bytes per word, from byte address 2 x image start.
    EXPECT_EQ(Lines(wyx->ObjectLines()),
              (std::vector<std::string>{"V 010020 F20005", "V 010023 2004C0", "V 010026 2004C0"}));
    WyxValue next;
    ASSERT_TRUE(wyx->LookupSymbol(wyx->Here(), "NEXT", next));
    EXPECT_EQ(next.value.IntValue(), 2);
    EXPECT_EQ(next.relocationClass, 0);
    EXPECT_EQ(Lines(wyx->Listing()),
              (std::vector<std::string>{"000\t\t\tSTART:", "000\tF20005\t LI X1,5", "001\t2004C0\t IRET",
                                        "002\t2004C0\tNEXT IRET", "!0 error(s) 0 warning(s)"}));
    EXPECT_EQ(Lines(wyx->Messages()), (std::vector<std::string>{"0 error(s) 0 warning(s)"}));
}

TEST(Asm24Frame, LoadMarksFileAndLineNumbers) {
    WyxBench bench;
    auto wyx = bench.Make({" IRET", "; note"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    ASSERT_EQ(wyx->LineArray().lines.size(), 2u);
    EXPECT_EQ(GetMarkerItem(wyx->LineArray().lines[0], 'F'), "/work/src/prog.wyx");
    EXPECT_EQ(GetMarkerItem(wyx->LineArray().lines[0], 'S'), "1");
    EXPECT_EQ(GetMarkerItem(wyx->LineArray().lines[1], 'F'), "");
    EXPECT_EQ(GetMarkerItem(wyx->LineArray().lines[1], 'S'), "2");
    wyx->Assemble("", 3, 0); // no such mode
    EXPECT_EQ(wyx->LineArray().lines.size(), 2u);
    EXPECT_TRUE(wyx->Listing().Empty());
}

TEST(Asm24Frame, ErrorsAreListedUnderTheirLineAndCounted) {
    WyxBench bench;
    auto wyx = bench.Make({" IRET", " FOO X1"});
    WyxBench::Run(*wyx);
    EXPECT_EQ(
        Lines(wyx->Listing()),
        (std::vector<std::string>{"000\t2004C0\t IRET", "001\t000000\t FOO X1",
                                  "!E ../src/prog.wyx(2): Instruction not supported by current target configuration",
                                  "!E ../src/prog.wyx(2): FOO: Unknown statement", "!2 error(s) 0 warning(s)"}));
    EXPECT_EQ(
        Lines(wyx->Messages()),
        (std::vector<std::string>{"!E /work/src/prog.wyx(2): Instruction not supported by current target configuration",
                                  "!E /work/src/prog.wyx(2): FOO: Unknown statement", "2 error(s) 0 warning(s)"}));
    EXPECT_EQ(wyx->ErrorCount(), 2);
}

TEST(Asm24Frame, Pass1MessagesAreListedUnderTheLineInPass2) {
    WyxBench bench;
    auto wyx = bench.Make({"R0 IRET", " IRET"});
    WyxBench::Run(*wyx);
    EXPECT_EQ(Lines(wyx->Listing()),
              (std::vector<std::string>{"000\t2004C0\tR0 IRET", "!E ../src/prog.wyx(1): R0: reserved keyword",
                                        "001\t2004C0\t IRET", "!1 error(s) 0 warning(s)"}));
}

TEST(Asm24Frame, AReportBeforeLoadingGetsALineNamingTheSource) {
    WyxBench bench;
    auto wyx = bench.Make({});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->ReportError(wyx->Here(), "oops");
    EXPECT_EQ(Lines(wyx->Messages()), (std::vector<std::string>{"!E /work/src/prog.wyx(1): oops"}));
    wyx->ReportError(wyx->Here(), "oops"); // the same error on the same line counts once
    EXPECT_EQ(wyx->ErrorCount(), 1);
}

// A message goes to the statement it is reported for, whatever line the run is on: its file
// and line in the message, its E item on that statement's line.
TEST(Asm24Frame, AReportNamesTheLocationItIsGiven) {
    WyxBench bench;
    auto wyx = bench.Make({" IRET", " IRET", " IRET"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->LineArray().index = 2;
    wyx->Diagnostics().ReportError({0, "/work/src/inc.wyx"}, "oops");
    wyx->Diagnostics().ReportMessage({1, "/work/src/prog.wyx"}, "careful", 1);
    EXPECT_EQ(Lines(wyx->Messages()),
              (std::vector<std::string>{"!E /work/src/inc.wyx(1): oops", "!W1 /work/src/prog.wyx(2): careful"}));
    EXPECT_EQ(GetMarkerItem(wyx->LineArray().lines[0], 'E'), "!E ../src/inc.wyx(1): oops");
    EXPECT_EQ(GetMarkerItem(wyx->LineArray().lines[2], 'E'), "");
}

TEST(Asm24Frame, WarningsAboveTheLevelAreDropped) {
    WyxBench bench;
    bench.owner.options.warningLevel = 1;
    auto wyx = bench.Make({" IRET"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->ReportMessage(wyx->Here(), "kept", 1);
    wyx->ReportMessage(wyx->Here(), "dropped", 2);
    wyx->ReportMessage(wyx->Here(), "note", -1); // macro debug notes need $DEBUG
    EXPECT_EQ(Lines(wyx->Messages()), (std::vector<std::string>{"!W1 /work/src/prog.wyx(1): kept"}));
    EXPECT_EQ(wyx->WarningCount(), 1);
}

TEST(Asm24Frame, WordAtTheLastRamAddressIsAcceptedAndTheNextRefused) {
    WyxBench bench;
    auto wyx = bench.Make({});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->Output().EmitWord(wyx->Here(), 2047, 0x123456, "", 1, false);
    wyx->Output().EmitWord(wyx->Here(), 2048, 0x654321, "", 1, false);
    EXPECT_EQ(wyx->Image().Cell(2047), 0x123456u);
    EXPECT_FALSE(wyx->Image().IsWritten(2048));
    EXPECT_EQ(Lines(wyx->ObjectLines()), (std::vector<std::string>{"V 0017FD 123456"}));
    EXPECT_EQ(Lines(wyx->Messages()),
              (std::vector<std::string>{"!E /work/src/prog.wyx(1): RAM address overflow (2048): 2048"}));
}

TEST(Asm24Frame, ProgramRunningPastTheRamGetsTheOverflowError) {
    WyxBench bench;
    auto wyx = bench.Make(std::vector<std::string>(2049, " IRET"));
    WyxBench::Run(*wyx);
    EXPECT_EQ(wyx->ErrorCount(), 1);
    EXPECT_EQ(wyx->Messages()[0], "!E /work/src/prog.wyx(2049): RAM address overflow (2048): 2048");
    EXPECT_EQ(wyx->ObjectLines().Count(), 2048u);
}

TEST(Asm24Frame, NegativeAddressIsRefused) {
    WyxBench bench;
    auto wyx = bench.Make({});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->Output().EmitWord(wyx->Here(), -1, 0x123456, "", 1, false);
    EXPECT_TRUE(wyx->ObjectLines().Empty());
    for (int32_t a = 0; a < wyx->Image().Size(); ++a)
        ASSERT_FALSE(wyx->Image().IsWritten(a)) << a;
    EXPECT_EQ(Lines(wyx->Messages()),
              (std::vector<std::string>{"!E /work/src/prog.wyx(1): RAM address underflow (0): -1"}));
}

TEST(Asm24Frame, OverlappingWordWarnsAndTakesTheNewValue) {
    WyxBench bench;
    auto wyx = bench.Make({});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->Output().EmitWord(wyx->Here(), 5, 0x1111111, "", 1, false);
    EXPECT_EQ(wyx->Image().Cell(5), 0x111111u); // cut to 24 bits
    EXPECT_EQ(wyx->WarningCount(), 0);
    wyx->Output().EmitWord(wyx->Here(), 5, 0x222222, "", 1, false);
    EXPECT_EQ(wyx->Image().Cell(5), 0x222222u);
    EXPECT_EQ(Lines(wyx->Messages()), (std::vector<std::string>{"!W2 /work/src/prog.wyx(1): Data overlap"}));
}

struct ObjectCase {
    const char* name;
    int format;
    int32_t imageStart;
    const char* expression;
    uint32_t relocation;
    bool highForm;
    std::vector<std::string> lines;
    std::vector<std::string> errors;
};

void PrintTo(const ObjectCase& c, std::ostream* os) {
    *os << c.name;
}

class Asm24ObjectLines : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(Asm24ObjectLines, WordPlacement) {
    const ObjectCase& c = GetParam();
    WyxBench bench;
    bench.owner.options.objectRecordFormat = c.format;
    auto wyx = bench.Make({});
    wyx->placement.area = 2;
    wyx->placement.start = c.imageStart;
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->Output().EmitWord(wyx->Here(), 1, 0x123456, c.expression, static_cast<int32_t>(c.relocation), c.highForm);
    EXPECT_EQ(Lines(wyx->ObjectLines()), c.lines);
    std::vector<std::string> errors;
    for (const std::string& m : wyx->Messages())
        errors.push_back(m.substr(m.find("): ") + 3));
    EXPECT_EQ(errors, c.errors);
}

constexpr uint32_t AreaThree = 0x80030000;

INSTANTIATE_TEST_SUITE_P(
    Cases, Asm24ObjectLines,
    ::testing::Values(
        ObjectCase{"V_plain", 0, 0, "", 1, false, {"V 020003 123456"}, {}},
        ObjectCase{"V_six_digit_address", 0, 0x8000, "", 1, false, {"V 02010003 123456"}, {}},
        ObjectCase{"V_relative", 0, 0, ":K", AreaThree, false, {"V 020003 123456 AW0003"}, {}},
        ObjectCase{"V_absolute_reference", 0, 0, ":K", 0x21, false, {}, {"Internal GenObj error"}},
        ObjectCase{"V_high_plain", 0, 0, "", 1, true, {"V 020003 123456"}, {}},
        ObjectCase{"V_high_relative",
                   0,
                   0,
                   ":K",
                   AreaThree,
                   true,
                   {"T 00 02 56 00 12 34", "U 00 00 00 02 17 04 00 03"},
                   {"Internal GenObj error 17 04"}},
        ObjectCase{"T_plain", 1, 0, "", 1, false, {"T 00 03 34 56 00 12", "U 00 00 00 02"}, {}},
        ObjectCase{
            "T_relative", 1, 0, ":K", AreaThree, false, {"T 00 03 34 56 00 12", "U 00 00 00 02 17 02 00 03"}, {}},
        ObjectCase{
            "T_high_relative", 1, 0, ":K", AreaThree, true, {"T 00 02 56 00 12 34", "U 00 00 00 02 17 04 00 03"}, {}},
        ObjectCase{"T_absolute_reference", 1, 0, ":K", 0x21, false, {}, {"Internal GenObj error"}}));

// The block's 16-bit words back from the object lines of a compressed program.
std::vector<uint8_t> BlockFromObjectLines(const CStrArray& lines, uint32_t firstAddress) {
    std::vector<uint8_t> block;
    for (const std::string& line : lines) {
        // "V AAaaaa wwww": area, byte address, word.
        EXPECT_EQ(line.size(), 13u) << line;
        if (line.size() != 13)
            return {};
        EXPECT_EQ(std::stoul(line.substr(4, 4), nullptr, 16), firstAddress + block.size()) << line;
        const unsigned long word = std::stoul(line.substr(9, 4), nullptr, 16);
        block.push_back(static_cast<uint8_t>(word));
        block.push_back(static_cast<uint8_t>(word >> 8));
    }
    return block;
}

TEST(Asm24Compressed, ImageRoundTripsThroughTheBlock) {
    WyxBench bench;
    std::vector<std::string> source;
    for (int i = 0; i < 40; ++i)
        source.push_back(i % 3 ? " IRET" : " LI X1," + std::to_string(i));
    auto wyx = bench.Make(source);
    wyx->placement.deflate = true;
    wyx->placement.start = 0x40;

    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->Assemble("", CAsm24::ModePass1, 0);
    const int32_t trialSize = wyx->CompressedSize();
    EXPECT_GT(trialSize, 6);
    EXPECT_TRUE(wyx->ObjectLines().Empty()); // the trial writes nothing
    EXPECT_TRUE(wyx->Listing().Empty());
    EXPECT_FALSE(wyx->InTrial());

    wyx->Assemble("", CAsm24::ModePass2, 0);
    EXPECT_EQ(wyx->ErrorCount(), 0);
    EXPECT_EQ(wyx->CompressedSize(), trialSize);
    ASSERT_EQ(wyx->ObjectLines().Count(), static_cast<size_t>(trialSize));

    const std::vector<uint8_t> block = BlockFromObjectLines(wyx->ObjectLines(), 0x80);
    EXPECT_EQ(MemZipTotalLength(block), block.size());
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(MemZipDecompress(block, back, error)) << error;
    EXPECT_EQ(back, wyx->Image().Bytes());
    ASSERT_EQ(back.size(), 120u);
    EXPECT_EQ(back[0], 0x00); // LI X1,0 = F20000, low byte first
    EXPECT_EQ(back[2], 0xF2);
}

TEST(Asm24Compressed, TrialReportsAndListsNothing) {
    WyxBench bench;
    bench.owner.options.objectRecordFormat = 1;
    auto wyx = bench.Make({" IRET", " FOO"});
    wyx->placement.deflate = true;
    wyx->placement.area = 4;
    WyxBench::Run(*wyx);
    // The encoder's two errors come from the final pass 2 only.
    EXPECT_EQ(wyx->ErrorCount(), 2);
    EXPECT_EQ(wyx->Listing().Count(), 5u);
    // Record format 1: a T and a U line per 16-bit word of the block.
    ASSERT_EQ(wyx->ObjectLines().Count(), 2u * static_cast<size_t>(wyx->CompressedSize()));
    EXPECT_EQ(wyx->ObjectLines()[0], "T 00 00 46 7A");
    EXPECT_EQ(wyx->ObjectLines()[1], "U 00 00 00 04");
}

TEST(Asm24Compressed, RelocatableWordIsRefused) {
    WyxBench bench;
    auto wyx = bench.Make({});
    wyx->placement.deflate = true;
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    wyx->Output().EmitWord(wyx->Here(), 0, 0x100, ":K", static_cast<int32_t>(AreaThree), false);
    EXPECT_TRUE(wyx->ObjectLines().Empty());
    EXPECT_EQ(
        Lines(wyx->Messages()),
        (std::vector<std::string>{"!E /work/src/prog.wyx(1): :K: No relocatable symbols accepted for $wyxincdeflate"}));
}

TEST(Asm24Compressed, Pass2ThatDiffersFromTheTrialGivesOneMismatch) {
    WyxBench bench;
    auto wyx = bench.Make({" IRET", " IRET"});
    wyx->placement.deflate = true;
    // A word whose value changes between the trial and the final pass 2.
    auto steps = std::make_unique<ScriptedPass2>(wyx->StepParts());
    steps->pass2 = [](CAsm24& a, int32_t index) {
        a.Output().EmitWord(a.Here(), index, a.InTrial() ? 0x010203 : 0x030201, "", 1, false);
        a.SetStatementEnd(index + 1);
    };
    wyx->SetRunSteps(std::move(steps));
    // Pass 1 of the plain loop counts the two instructions.
    WyxBench::Run(*wyx);
    ASSERT_EQ(wyx->ErrorCount(), 1);
    const std::string& message = wyx->Messages()[0];
    EXPECT_EQ(message.rfind("!E /work/src/prog.wyx(2): Wyx deflate error - mismatch between pass1 and pass2: ", 0), 0u)
        << message;
    EXPECT_NE(message.find("Mismatch"), std::string::npos) << message;
}

TEST(Asm24Compressed, EmptyProgramHasNoBlock) {
    WyxBench bench;
    auto wyx = bench.Make({"; nothing"});
    wyx->placement.deflate = true;
    WyxBench::Run(*wyx);
    EXPECT_EQ(wyx->CompressedSize(), 0);
    EXPECT_TRUE(wyx->ObjectLines().Empty());
    EXPECT_EQ(wyx->ErrorCount(), 0);
}

struct NameCase {
    const char* name;
    bool redefinable;
    const char* error; // empty: accepted
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class Asm24SymbolNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(Asm24SymbolNames, Validation) {
    const NameCase& c = GetParam();
    WyxBench bench;
    auto wyx = bench.Make({" IRET"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    ASSERT_TRUE(wyx->Symbols().Define(wyx->Here(), "TAKEN", 1, 0));
    const bool accepted = wyx->Symbols().ValidateNewSymbol(wyx->Here(), c.name, c.redefinable);
    EXPECT_EQ(accepted, c.error[0] == '\0');
    if (!accepted) {
        ASSERT_EQ(wyx->Messages().Count(), 1u);
        // The message shows the name decoded (an operator byte as its operator).
        const std::string& message = wyx->Messages()[0];
        EXPECT_EQ(message.rfind("!E /work/src/prog.wyx(1): ", 0), 0u) << Printable(message);
        EXPECT_TRUE(message.ends_with(c.error)) << Printable(message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Asm24SymbolNames,
    ::testing::Values(NameCase{"R1", false, ""}, NameCase{"X1", false, ""}, NameCase{"_a.b$2", false, ""},
                      NameCase{"R0", false, ": reserved keyword"}, NameCase{"X6", false, ": reserved keyword"},
                      NameCase{"iret", false, ": reserved keyword"}, NameCase{"LI", false, ": reserved keyword"},
                      NameCase{"A:B", false, ": Invalid symbol syntax"},
                      NameCase{":K", false, ": Invalid symbol syntax"},
                      NameCase{"1AB", false, ": Invalid symbol syntax"},
                      NameCase{"A-B", false, ": Illegal character in symbol"},
                      NameCase{"A\xC3"
                               "B",
                               false, ": Illegal character in symbol"},
                      NameCase{"TAKEN", false, ": Symbol already defined"}, NameCase{"TAKEN", true, ""}));

TEST(Asm24Symbols, KyvSymbolsAreReachedWithAColon) {
    WyxBench bench;
    const uint32_t flags = SymbolFlag::AreaRelative | (3u << SymbolFlag::AreaIndexShift) | SymbolFlag::Code;
    ASSERT_TRUE(bench.owner.SymbolTable().DefineUnchecked("K", 0x140, flags));
    auto wyx = bench.Make({" IRET"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);

    WyxValue k;
    ASSERT_TRUE(wyx->LookupSymbol(wyx->Here(), ":K", k));
    EXPECT_EQ(k.value.IntValue(), 0x140);
    EXPECT_FALSE(k.value.IsFloat());
    EXPECT_EQ(static_cast<uint32_t>(k.relocationClass), flags);
    EXPECT_FALSE(wyx->LookupSymbol(wyx->Here(), ":MISSING", k));
    EXPECT_FALSE(wyx->LookupSymbol(wyx->Here(), "", k));
}

TEST(Asm24Symbols, DeferredDefinitionsAreEvaluatedOnLookup) {
    WyxBench bench;
    auto wyx = bench.Make({" IRET"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);

    ASSERT_TRUE(wyx->Symbols().DefineFromExpression(wyx->Here(), "A", "B+1", false));
    WyxValue a;
    EXPECT_FALSE(wyx->LookupSymbol(wyx->Here(), "A", a));
    ASSERT_TRUE(wyx->Symbols().DefineFromExpression(wyx->Here(), "B", "41", false));
    ASSERT_TRUE(wyx->LookupSymbol(wyx->Here(), "A", a));
    EXPECT_EQ(a.value.IntValue(), 42);

    // A circle stays undefined and keeps its texts, without recursing.
    ASSERT_TRUE(wyx->Symbols().DefineFromExpression(wyx->Here(), "P", "Q", false));
    ASSERT_TRUE(wyx->Symbols().DefineFromExpression(wyx->Here(), "Q", "P", false));
    WyxValue p;
    EXPECT_FALSE(wyx->LookupSymbol(wyx->Here(), "P", p));
    EXPECT_FALSE(wyx->LookupSymbol(wyx->Here(), "P", p));

    // A redefinable name takes a new value; a fixed one is refused.
    ASSERT_TRUE(wyx->Symbols().DefineFromExpression(wyx->Here(), "VAL", "0.5", true));
    ASSERT_TRUE(wyx->Symbols().DefineFromExpression(wyx->Here(), "VAL", "2", true));
    WyxValue s;
    ASSERT_TRUE(wyx->LookupSymbol(wyx->Here(), "VAL", s));
    EXPECT_EQ(s.value.IntValue(), 2);
    EXPECT_FALSE(wyx->Symbols().DefineFromExpression(wyx->Here(), "B", "7", false));
    EXPECT_EQ(wyx->ErrorCount(), 1);
}

TEST(Asm24Symbols, DollarExpressionsNeedADelimitedDollar) {
    WyxBench bench;
    auto wyx = bench.Make({" IRET", " IRET"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    WyxValue v;
    EXPECT_FALSE(wyx->Symbols().EvaluateDollarExpression(wyx->Here(), "A$B", v));
    EXPECT_FALSE(wyx->Symbols().EvaluateDollarExpression(wyx->Here(), "12", v));
    // Before pass 1 there is no $ yet: the value is undefined, and no definition is made.
    ASSERT_TRUE(wyx->Symbols().EvaluateDollarExpression(wyx->Here(), "$+1", v));
    EXPECT_TRUE(v.value.IsUndefined());
    EXPECT_TRUE(wyx->Symbols().DefineFromExpression(wyx->Here(), "HERE", "$+1", false));
    EXPECT_FALSE(wyx->LookupSymbol(wyx->Here(), "HERE", v));

    wyx->Assemble("", CAsm24::ModePass1, 0); // $ follows the counter to 2
    ASSERT_TRUE(wyx->Symbols().EvaluateDollarExpression(wyx->Here(), "$+1", v));
    EXPECT_EQ(v.value.IntValue(), 3);
    ASSERT_TRUE(wyx->Symbols().DefineFromExpression(wyx->Here(), "HERE", "$+1", false));
    ASSERT_TRUE(wyx->LookupSymbol(wyx->Here(), "HERE", v));
    EXPECT_EQ(v.value.IntValue(), 3);
}

TEST(Asm24Frame, InstructionIndexFollowsTheChipClass) {
    WyxBench bench;
    EXPECT_EQ(CAsm24::SymbolBucket("LI"), WyxInstructionIndex::Bucket("LI"));
    auto generic = bench.Make({});
    EXPECT_NE(generic->Instructions().FindInstruction("LI"), nullptr);
    EXPECT_EQ(generic->Instructions().FindInstruction("DPL"), nullptr);
    const CpuClass* extended = nullptr;
    for (const CpuClass& row : ChipClasses())
        if (row.classMask & 0x10)
            extended = &row;
    ASSERT_NE(extended, nullptr);
    auto wyx = bench.Make({}, *extended);
    EXPECT_NE(wyx->Instructions().FindInstruction("DPL"), nullptr);
}

} // namespace
} // namespace qor
