/*
 * Assembles short Wyx programs and compares the image, object lines, listing, messages and symbols
 * with exact expected values. Most tests fill in a WyxAssemblyOptions and let AssembleWyx do the
 * entire run; the others build an assembler with WyxBench and call Assemble mode by mode, load
 * before pass 1, to look at the state in between. A test can also replace steps of the run by
 * putting a factory for a WyxRunSteps subclass into the options. The compressed tests rely on pass
 * 1 doing a trial whose result the final pass 2 has to reproduce.
 */
#include "asm/wyx/CAsm24.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/WyxRunSteps.h"
#include "asm/wyx/front/WyxLineMarker.h"
#include "asm/wyx/front/WyxSymbolTable.h"
#include "asm/wyx/output/WyxImageOutput.h"
#include "common/ChipClasses.h"
#include "common/MemZip.h"
#include "common/SequentialFiles.h"

#include "support/WyxAssembly.h"
#include "support/WyxNoIncluder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {
namespace {

// A pass 2 scripted by the test in place of the assembler's own.
class ScriptedPass2 : public WyxRunSteps {
public:
    using WyxRunSteps::WyxRunSteps;

    // Has to be set before pass 2 starts, because calling an empty std::function throws.
    std::function<void(CAsm24&, int32_t)> pass2;

    // Hands the script the assembler and the line index, so a script needs no captures of its own.
    void Pass2Line(int32_t index) override { pass2(Assembler(), index); }
};

// What an assembler is built with: the including run (no symbols, default settings), the
// program directory and the read cache.
struct WyxBench {
    // The tests declare the bench before the assembler they make from it, so these members are
    // destroyed after that assembler.
    HeadlessBuildEnvironment env;
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    WyxNoIncluder includer;

    // Only fills in the source and the output folder. Nothing is loaded or assembled until the
    // test calls Assemble itself.
    std::unique_ptr<CAsm24> Make(const std::vector<std::string>& source, const CpuClass& cpu = CpuClass::Generic()) {
        auto wyx = std::make_unique<CAsm24>(env, includer, directory, cpu, cache);
        wyx->sourceLines = source;
        wyx->outputFolder = "/work/out/";
        return wyx;
    }
};

// The options the including assembly gives the program the frame tests assemble.
WyxAssemblyOptions ProgramOptions(std::vector<std::string> source) {
    // The base of 7 is not zero, so a test can tell that it comes back as given. Designated
    // initializers have to keep the order in which the fields are declared.
    return {.source = std::move(source), .outputFolder = "/work/out/", .lineIndexBase = 7};
}

// The label-only line START: takes no word, so LI stands at 000, the first IRET at 001 and NEXT at
// 002, which leaves the highest location at 3.
TEST(Asm24Frame, AssemblesLabelsAndInstructions) {
    WyxAssemblyOptions options = ProgramOptions({"START:", " LI X1,5", " IRET", "NEXT IRET"});
    // A word start of 0x10 becomes byte address 0x20 in the object lines, and area 1 becomes their
    // leading 01. The addresses then step by three: 20, 23, 26.
    options.placement.start = 0x10;
    options.placement.area = 1;
    options.lookups = {"NEXT"};
    const WyxAssembly a = AssembleWyx(options);

    EXPECT_EQ(a.image, (std::vector<uint32_t>{0xF20005, 0x2004C0, 0x2004C0}));
    EXPECT_EQ(a.highestLocation, 3);
    EXPECT_EQ(a.lineIndexBase, 7);
    // Three bytes per word, from byte address 2 x image start.
    EXPECT_EQ(a.objectLines, (std::vector<std::string>{"V 010020 F20005", "V 010023 2004C0", "V 010026 2004C0"}));
    // Stops the test here if the symbol is absent, since at() below would throw.
    ASSERT_EQ(a.symbols.count("NEXT"), 1u);
    // The value is 2 and not 0x12: the start moves the object lines, while labels count from the
    // beginning of the program.
    EXPECT_EQ(a.symbols.at("NEXT").value.IntValue(), 2);
    EXPECT_EQ(a.symbols.at("NEXT").relocationClass, 0);
    EXPECT_EQ(a.listing, (std::vector<std::string>{"000\t\t\tSTART:", "000\tF20005\t LI X1,5", "001\t2004C0\t IRET",
                                                   "002\t2004C0\tNEXT IRET", "!0 error(s) 0 warning(s)"}));
    EXPECT_TRUE(a.messages.empty());
    EXPECT_EQ(a.totalsLine, "0 error(s) 0 warning(s)");
}

TEST(Asm24Frame, LoadMarksFileAndLineNumbers) {
    WyxBench bench;
    auto wyx = bench.Make({" IRET", "; note"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    const WyxAssembly loaded = ResultsOf(*wyx);
    ASSERT_EQ(loaded.lines.size(), 2u);
    // The F item with the file name stands on the first line only, while both lines carry their
    // own number in S.
    EXPECT_EQ(GetMarkerItem(loaded.lines[0], 'F'), "/work/src/prog.wyx");
    EXPECT_EQ(GetMarkerItem(loaded.lines[0], 'S'), "1");
    EXPECT_EQ(GetMarkerItem(loaded.lines[1], 'F'), "");
    EXPECT_EQ(GetMarkerItem(loaded.lines[1], 'S'), "2");
    wyx->Assemble("", 3, 0); // no such mode
    const WyxAssembly after = ResultsOf(*wyx);
    // An unknown mode neither touches the loaded lines nor starts a listing.
    EXPECT_EQ(after.lines, loaded.lines);
    EXPECT_TRUE(after.listing.empty());
}

TEST(Asm24Frame, ErrorsAreListedUnderTheirLineAndCounted) {
    const WyxAssembly a = AssembleWyx(ProgramOptions({" IRET", " FOO X1"}));
    // The unknown statement still takes a word, listed as 000000 at 001. The listing gives the
    // path relative to the output folder, so /work/src seen from /work/out becomes ../src, while
    // the messages below keep the full path.
    EXPECT_EQ(a.listing, (std::vector<std::string>{
                             "000\t2004C0\t IRET", "001\t000000\t FOO X1",
                             "!E ../src/prog.wyx(2): Instruction not supported by current target configuration",
                             "!E ../src/prog.wyx(2): FOO: Unknown statement", "!2 error(s) 0 warning(s)"}));
    EXPECT_EQ(a.messages, (std::vector<std::string>{
                              "!E /work/src/prog.wyx(2): Instruction not supported by current target configuration",
                              "!E /work/src/prog.wyx(2): FOO: Unknown statement"}));
    EXPECT_EQ(a.totalsLine, "2 error(s) 0 warning(s)");
    EXPECT_EQ(a.errors, 2);
}

// The rejected label does not stop its instruction: IRET is still encoded at 000. The error is
// counted once although the line goes through both passes.
TEST(Asm24Frame, Pass1MessagesAreListedUnderTheLineInPass2) {
    const WyxAssembly a = AssembleWyx(ProgramOptions({"R0 IRET", " IRET"}));
    EXPECT_EQ(a.listing,
              (std::vector<std::string>{"000\t2004C0\tR0 IRET", "!E ../src/prog.wyx(1): R0: reserved keyword",
                                        "001\t2004C0\t IRET", "!1 error(s) 0 warning(s)"}));
}

// The including assembly's $WARNING level is the program's: a level-2 warning of the source is
// dropped under level 1, the level-1 one kept.
TEST(Asm24Frame, TheIncludersWarningLevelApplies) {
    const std::vector<std::string> source = {" DW 12345H", "$IF 0", "$ELSE", "$ELSIF 1", "$ENDIF"};
    const WyxAssembly standard = AssembleWyx(ProgramOptions(source));
    EXPECT_EQ(standard.warnings, 2) << standard.AllMessages();
    WyxNoIncluder includer;
    // The level is set on the includer before the run, and the includer is passed by pointer, so
    // it has to live until AssembleWyx returns.
    includer.warningLevel = 1;
    WyxAssemblyOptions options = ProgramOptions(source);
    options.includer = &includer;
    const WyxAssembly a = AssembleWyx(options);
    EXPECT_EQ(a.messages, (std::vector<std::string>{"!W1 /work/src/prog.wyx(2): $elsif after $else: ignored"}));
    EXPECT_EQ(a.warnings, 1);
}

// Words 0 to 2047 fit, so the 2049th IRET is the first one outside, at address 2048. It gives one
// error and no object line, which leaves 2048 lines.
TEST(Asm24Frame, ProgramRunningPastTheRamGetsTheOverflowError) {
    const WyxAssembly a = AssembleWyx(ProgramOptions(std::vector<std::string>(2049, " IRET")));
    EXPECT_EQ(a.errors, 1);
    ASSERT_FALSE(a.messages.empty());
    EXPECT_EQ(a.messages[0], "!E /work/src/prog.wyx(2049): RAM address overflow (2048): 2048");
    EXPECT_EQ(a.objectLines.size(), 2048u);
}

// The block's 16-bit words back from the object lines of a compressed program.
std::vector<uint8_t> BlockFromObjectLines(const std::vector<std::string>& lines, uint32_t firstAddress) {
    std::vector<uint8_t> block;
    for (const std::string& line : lines) {
        // "V AAaaaa wwww": area, byte address, word.
        EXPECT_EQ(line.size(), 13u) << line;
        // EXPECT_EQ lets the function go on, so this return keeps the substr calls below away from
        // a short line.
        if (line.size() != 13)
            return {};
        // Each line adds two bytes to the block, so its size doubles as the byte offset of the
        // next line: with a first address of 0x80 the second line must say 0x82.
        EXPECT_EQ(std::stoul(line.substr(4, 4), nullptr, 16), firstAddress + block.size()) << line;
        const unsigned long word = std::stoul(line.substr(9, 4), nullptr, 16);
        // The low byte goes first: a word of 1234 gives the bytes 34 and 12.
        block.push_back(static_cast<uint8_t>(word));
        block.push_back(static_cast<uint8_t>(word >> 8));
    }
    return block;
}

TEST(Asm24Compressed, ImageRoundTripsThroughTheBlock) {
    std::vector<std::string> source;
    for (int i = 0; i < 40; ++i)
        source.push_back(i % 3 ? " IRET" : " LI X1," + std::to_string(i));
    WyxAssemblyOptions options = ProgramOptions(source);
    options.placement.deflate = true;
    options.placement.start = 0x40;
    options.lineIndexBase = 0;
    const WyxAssembly a = AssembleWyx(options);

    // The size counts 16-bit words, as the final pass writes one object line for each. It is taken
    // from the snapshot after pass 1, before the real output exists.
    const int32_t trialSize = a.afterPass1.compressedSize;
    EXPECT_GT(trialSize, 6);
    EXPECT_EQ(a.afterPass1.objectLines, 0u); // the trial writes nothing
    EXPECT_EQ(a.afterPass1.listingLines, 0u);
    // The flag has to be down again before pass 2, because it holds back messages while it is set.
    EXPECT_FALSE(a.afterPass1.inTrial);

    EXPECT_EQ(a.errors, 0);
    EXPECT_EQ(a.compressedSize, trialSize);
    ASSERT_EQ(a.objectLines.size(), static_cast<size_t>(trialSize));

    // The word start 0x40 is byte address 0x80, two bytes to the address step.
    const std::vector<uint8_t> block = BlockFromObjectLines(a.objectLines, 0x80);
    EXPECT_EQ(MemZipTotalLength(block), block.size());
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(MemZipDecompress(block, back, error)) << error;
    EXPECT_EQ(back, a.imageBytes);
    // 40 instructions of three bytes make 120. The assertion also guards the indexing below.
    ASSERT_EQ(back.size(), 120u);
    EXPECT_EQ(back[0], 0x00); // LI X1,0 = F20000, low byte first
    EXPECT_EQ(back[2], 0xF2);
}

TEST(Asm24Compressed, TrialReportsAndListsNothing) {
    WyxNoIncluder includer;
    includer.recordFormat = 1;
    WyxAssemblyOptions options = ProgramOptions({" IRET", " FOO"});
    options.placement.deflate = true;
    options.placement.area = 4;
    options.includer = &includer;
    const WyxAssembly a = AssembleWyx(options);
    // The encoder's two errors come from the final pass 2 only.
    EXPECT_EQ(a.errors, 2);
    // Two source lines, two errors and the totals line make five. Lines listed by the trial as
    // well would raise this.
    EXPECT_EQ(a.listing.size(), 5u);
    // Record format 1: a T and a U line per 16-bit word of the block.
    ASSERT_EQ(a.objectLines.size(), 2u * static_cast<size_t>(a.compressedSize));
    EXPECT_EQ(a.objectLines[0], "T 00 00 46 7A");
    EXPECT_EQ(a.objectLines[1], "U 00 00 00 04");
}

TEST(Asm24Compressed, Pass2ThatDiffersFromTheTrialGivesOneMismatch) {
    WyxAssemblyOptions options = ProgramOptions({" IRET", " IRET"});
    options.placement.deflate = true;
    // A word whose value changes between the trial and the final pass 2.
    options.steps = [](const WyxStepParts& parts) {
        // The factory is called with the parts of the run and returns the steps that take the
        // place of the standard ones.
        auto steps = std::make_unique<ScriptedPass2>(parts);
        steps->pass2 = [](CAsm24& a, int32_t index) {
            // The location and line are the same in both runs and only the word differs, so the
            // two blocks cannot match.
            a.Output().EmitWord(a.Here(), index, a.InTrial() ? 0x010203 : 0x030201, "", 1, false);
            // The script replaces the whole line step, so it has to mark the end of the statement
            // itself, here one line further.
            a.SetStatementEnd(index + 1);
        };
        return steps;
    };
    // Pass 1 of the plain loop counts the two instructions.
    const WyxAssembly a = AssembleWyx(options);
    // Both words differ, yet one error is reported, on the last line. The assertion also guards
    // messages[0].
    ASSERT_EQ(a.errors, 1);
    const std::string& message = a.messages[0];
    // rfind with position 0 tests for a prefix. The reason after the prefix is checked only for
    // the word Mismatch.
    EXPECT_EQ(message.rfind("!E /work/src/prog.wyx(2): Wyx deflate error - mismatch between pass1 and pass2: ", 0), 0u)
        << message;
    EXPECT_NE(message.find("Mismatch"), std::string::npos) << message;
}

// A lone comment produces no words, and then not even an empty block is written.
TEST(Asm24Compressed, EmptyProgramHasNoBlock) {
    WyxAssemblyOptions options = ProgramOptions({"; nothing"});
    options.placement.deflate = true;
    const WyxAssembly a = AssembleWyx(options);
    EXPECT_EQ(a.compressedSize, 0);
    EXPECT_TRUE(a.objectLines.empty());
    EXPECT_EQ(a.errors, 0);
}

TEST(Asm24Symbols, DollarExpressionsNeedADelimitedDollar) {
    WyxBench bench;
    auto wyx = bench.Make({" IRET", " IRET"});
    wyx->Assemble("/work/src/prog.wyx", CAsm24::ModeLoad, 0);
    WyxSymbolTable& symbols = wyx->Symbols();
    const WyxSourceLocation here = wyx->Here();
    WyxValue v;
    // False means that the text is not a dollar expression: in A$B the $ is part of a longer name,
    // and 12 has none.
    EXPECT_FALSE(symbols.EvaluateDollarExpression(here, "A$B", v));
    EXPECT_FALSE(symbols.EvaluateDollarExpression(here, "12", v));
    // Before pass 1 there is no $ yet: the value is undefined, and no definition is made.
    ASSERT_TRUE(symbols.EvaluateDollarExpression(here, "$+1", v));
    // True with an undefined value says that the expression was recognised but has no result yet.
    // DefineFromExpression likewise returns true below while the symbol stays unknown.
    EXPECT_TRUE(v.value.IsUndefined());
    EXPECT_TRUE(symbols.DefineFromExpression(here, "HERE", "$+1", false));
    EXPECT_FALSE(wyx->LookupSymbol(here, "HERE", v));

    wyx->Assemble("", CAsm24::ModePass1, 0); // $ follows the counter to 2
    ASSERT_TRUE(symbols.EvaluateDollarExpression(here, "$+1", v));
    EXPECT_EQ(v.value.IntValue(), 3);
    // The same call as before pass 1 now makes the definition, since the two IRET lines have
    // brought $ to 2 and $+1 to 3.
    ASSERT_TRUE(symbols.DefineFromExpression(here, "HERE", "$+1", false));
    ASSERT_TRUE(wyx->LookupSymbol(here, "HERE", v));
    EXPECT_EQ(v.value.IntValue(), 3);
}

TEST(Asm24Frame, InstructionIndexFollowsTheChipClass) {
    WyxBench bench;
    // Both functions have to give the same bucket for a name, whichever of them a caller uses.
    EXPECT_EQ(CAsm24::SymbolBucket("LI"), WyxInstructionIndex::Bucket("LI"));
    auto generic = bench.Make({});
    EXPECT_NE(generic->Instructions().FindInstruction("LI"), nullptr);
    EXPECT_EQ(generic->Instructions().FindInstruction("DPL"), nullptr);
    // Picks the class by its mask bit instead of by name. Without a break the last matching row
    // wins, and the assertion below guards the dereference.
    const CpuClass* extended = nullptr;
    for (const CpuClass& row : ChipClasses())
        if (row.classMask & 0x10)
            extended = &row;
    ASSERT_NE(extended, nullptr);
    auto wyx = bench.Make({}, *extended);
    EXPECT_NE(wyx->Instructions().FindInstruction("DPL"), nullptr);
}

// A stand-in for the macro language: each "TWICE" line expands into two IRET lines, as a
// macro call does (the call line disabled, the expansion lines marked M).
class TwiceSteps : public WyxRunSteps {
public:
    using WyxRunSteps::WyxRunSteps;

    void Preprocess(const std::string& fileName) override {
        // The base step has to run first, as the loop works on the lines it leaves in the line
        // array.
        WyxRunSteps::Preprocess(fileName);
        std::vector<std::string>& lines = Assembler().LineArray().lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            // The lines carry a marker at their end, so the text can be compared only after it is
            // stripped.
            if (StripLineMarker(lines[i]) != " TWICE")
                continue;
            int number = -1;
            // The expansion lines take over the file line number of the call, as they have none of
            // their own in the source.
            GetMarkerItem(lines[i], 'S', &number);
            lines[i] = "$" + lines[i] + "D";
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, 2, " IRET" + MakeLineMarker(number));
            // Skips the two inserted lines: a call at index 0 puts them at 1 and 2, and the loop
            // goes on at 3.
            i += 2;
        }
    }
};

// With expansions listed, the call line has no address and the two words follow it. Under $NOLIST
// MACRO the call text moves onto the line of the first word, M002, and the second word stands
// alone. The listing mode does not affect the code: two calls give four words.
TEST(WyxListing, ExpansionLinesAreMarkedAndCompactedUnderNolistMacro) {
    WyxAssemblyOptions options = ProgramOptions({" TWICE", "$NOLIST MACRO", " TWICE", "$LIST MACRO"});
    options.outputFolder = "/work/src/";
    options.steps = [](const WyxStepParts& parts) { return std::make_unique<TwiceSteps>(parts); };
    const WyxAssembly a = AssembleWyx(options);
    EXPECT_EQ(a.listing, (std::vector<std::string>{"\t\t\t TWICE", "M000\t2004C0\t IRET", "M001\t2004C0\t IRET",
                                                   "\t\t\t$NOLIST MACRO", "M002\t2004C0\t\t TWICE", "M003\t2004C0\t",
                                                   "\t\t\t$LIST MACRO", "!0 error(s) 0 warning(s)"}));
    EXPECT_EQ(a.highestLocation, 4);
}

} // namespace
} // namespace qor::test
