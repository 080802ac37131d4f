// Trace instrumentation: the statements of assembler programs patched into driver calls, the
// statements of C programs numbered into their call sites, the enabled flags that survive a
// rebuild, and the FIFO's RAM test on the simulated target.
#include "buildsys/ProgramImage.h"
#include "debug/trace/TraceDriver.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/debug/support/TraceRig.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::TraceRig;

// The word the assembler tests plant at each call site. InstrumentTrace looks for it there and
// writes the call opcode over it, 0xD0CF on QORA420 and 0xD6C8 on QORC231. A site holding another
// word makes the load fail.
constexpr uint16_t Placeholder = 0xD0CE;

// Gives neighbouring words different values, word 0x0F being 0x100F, so that a write to a wrong
// address shows when the image is compared. The cast keeps the low 16 bits in images long enough
// to pass 0xFFFF.
void FillImage(ProgramImage& image, int32_t words) {
    image.SetSize(words);
    for (int32_t i = 0; i < words; ++i)
        image.WordAt(static_cast<uint32_t>(i)) = static_cast<uint16_t>(0x1000 + i);
}

TEST(TraceInstrument, DriverFollowsTheChipClass) {
    struct Case {
        const char* chip;
        std::optional<uint32_t> resource;
    };
    // QORB620 and QORC231 share resource 11004, so the resource number does not identify a chip.
    const Case cases[] = {{"QORA420", 11003}, {"QORA430", 11005}, {"QORB620", 11004}, {"QORC231", 11004}};
    for (const Case& c : cases) {
        const CpuClass* cpu = FindChipClass(c.chip);
        ASSERT_NE(cpu, nullptr) << c.chip;
        EXPECT_EQ(TraceDriverResource(*cpu), c.resource) << c.chip;
        ScriptedPrompt prompt;
        TraceDriverInfo info;
        ASSERT_TRUE(GetTraceDriverInfo(*cpu, prompt, info)) << c.chip;
        EXPECT_EQ(info.fifoSize, 0x104); // the header and the ring of 512 bytes
        // Word 1: the driver's own length, all of it carried.
        EXPECT_EQ(info.words[1] + 2u, info.words.size());
    }
    // A class without a driver answers with an empty optional, not with a number such as 0.
    EXPECT_FALSE(TraceDriverResource(CpuClass::Generic()).has_value());
}

// Two statements, the program's own FIFO and the base-level call, patched word by word.
TEST(TraceInstrument, AssemblerCallSitesArePatchedWordByWord) {
    TraceRig rig;
    // The text holds file, source line, variable, byte count and format, in that order; the second
    // argument is the address of the call site in the image.
    rig.AddStatement("main.s 12 r0 2 x=%d", 0x10);
    // The literal is split because a hex escape takes in all the hex digits that follow: joined
    // up, the d of dir would become part of the escape and character 31 would be lost.
    rig.AddStatement("sub\x1F"
                     "dir/a.s 20 r1 4 y=%x",
                     0x20);
    rig.module.AddSymbol("__trace_fifo", 0x18000, 0, 0);
    // The base-level call is found by its symbol, not by a statement, and gets a placeholder like
    // the other sites.
    rig.module.AddSymbol("___trace_baselevel_call", 0x30, 0, 0);
    ProgramImage image;
    FillImage(image, 0x40);
    for (uint32_t site : {0x10u, 0x20u, 0x30u})
        image.WordAt(site) = Placeholder;

    // Copied before the patching, so the comparison also proves that words away from the call
    // sites keep their values.
    std::vector<uint16_t> expected(image.Words().begin(), image.Words().end());
    // The word before a site becomes the byte count times 0x100, plus 0x40, plus the statement's
    // index: 2 bytes at index 0 give 0x0240, 4 bytes at index 1 give 0x0441. The site takes the
    // call opcode, and the word behind it the driver's address 0x40, which is the old image
    // length.
    expected[0x0F] = 0x0240, expected[0x10] = 0xD0CF, expected[0x11] = 0x0040;
    expected[0x1F] = 0x0441, expected[0x20] = 0xD0CF, expected[0x21] = 0x0040;
    // The base-level call enters the driver two words further on, at 0x42. Word 0x2F before it
    // stays as it was, since there is no statement index to store.
    expected[0x30] = 0xD0CF, expected[0x31] = 0x0042;
    std::vector<uint16_t> driver = *LoadTraceDriver(*FindChipClass("QORA420"));
    // Driver words 4 and 5 take the FIFO address 0x18000 in halves: the low half less the driver's
    // load address, 0x8000 - 0x40 = 0x7FC0, then the high half, 1. A longer program moves the
    // driver and so changes word 4 even if the FIFO stays put.
    driver[4] = 0x8000 - 0x40;
    driver[5] = 0x0001;
    expected.insert(expected.end(), driver.begin(), driver.end());

    ASSERT_TRUE(rig.trace.InstrumentTrace(image));
    EXPECT_EQ(std::vector<uint16_t>(image.Words().begin(), image.Words().end()), expected);
    EXPECT_EQ(rig.trace.FifoAddress(), 0x18000u);
    EXPECT_EQ(rig.trace.DriverAddress(), 0x40u);
    // The order matters: the panes are first told that no driver is loaded and hide the tab, and
    // only then get the new address.
    EXPECT_EQ(rig.panes.calls,
              (std::vector<std::string>{"DriverLoaded 0 0000", "HideTab", "DriverLoaded 1 0040", "ShowTab"}));
    EXPECT_TRUE(rig.Messages().empty());

    const TraceStatementTable& table = rig.trace.Statements();
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table[1].file, "sub dir/a.s"); // character 31 stands for a blank
    EXPECT_EQ(table[1].line, 19);
    EXPECT_EQ(table[1].variable, "r1");
    EXPECT_EQ(table[1].byteCount, 4);
    EXPECT_EQ(table[1].format, "y=%x");
    EXPECT_EQ(table[1].address, 0x20u);
    // The id depends on the format and on the file name with its blank already put in. The line is
    // no input, so moving a statement within its file keeps the id.
    EXPECT_EQ(table[1].id, TraceStatementId("y=%x", "sub dir/a.s"));
    EXPECT_NE(table[1].id & 0x80000000u, 0u);
}

TEST(TraceInstrument, FarCallChipsAndTheBuildsFifo) {
    TraceRig rig("QORC231");
    TraceProgram program = rig.trace.Program();
    // This test adds no __trace_fifo symbol, and the FIFO address that ends up in the driver is
    // this one.
    program.buildFifoAddress = 0x08E10200;
    rig.trace.SetProgram(program);
    rig.AddStatement("main.s 1 r0 1 %c", 0x08);
    ProgramImage image;
    FillImage(image, 0x20);
    image.WordAt(0x08) = Placeholder;
    ASSERT_TRUE(rig.trace.InstrumentTrace(image));
    EXPECT_EQ(image.WordAt(0x07), 0x0140);
    EXPECT_EQ(image.WordAt(0x08), 0xD6C8);
    EXPECT_EQ(image.WordAt(0x09), 0x0020);
    // The same split as on QORA420: 0x0200 - 0x20 = 0x01E0 in word 4 and the high half 0x08E1 in
    // word 5.
    EXPECT_EQ(image.WordAt(0x20 + 4), static_cast<uint16_t>(0x0200 - 0x20));
    EXPECT_EQ(image.WordAt(0x20 + 5), 0x08E1);
    EXPECT_EQ(rig.trace.FifoAddress(), 0x08E10200u);
}

TEST(TraceInstrument, RefusedLoads) {
    { // the driver does not fit behind the program; one word less and it would
        const int32_t driverWords = static_cast<int32_t>(LoadTraceDriver(*FindChipClass("QORA420"))->size());
        // The first round is one word over the limit, the second fills program memory exactly.
        for (const int32_t words :
             {QorTrace::MaxProgramWords - driverWords + 1, QorTrace::MaxProgramWords - driverWords}) {
            TraceRig rig;
            rig.AddStatement("main.s 1 r0 2 %d", 0x10);
            ProgramImage image;
            FillImage(image, words);
            image.WordAt(0x10) = Placeholder;
            const bool fits = words + driverWords <= QorTrace::MaxProgramWords;
            EXPECT_EQ(rig.trace.InstrumentTrace(image), fits) << words;
            EXPECT_EQ(rig.Messages(), fits ? std::vector<std::string>{}
                                           : std::vector<std::string>{"TRACE: Program memory overflow, cannot trace"});
            // A refused load must not append part of the driver, so the length stays at words.
            EXPECT_EQ(image.Length(), fits ? QorTrace::MaxProgramWords : words);
        }
    }
    { // a breakpoint replaced the second call site's placeholder: the first stays patched
        TraceRig rig;
        rig.AddStatement("main.s 1 r0 2 %d", 0x10);
        rig.AddStatement("main.s 2 r0 2 %d", 0x20);
        ProgramImage image;
        FillImage(image, 0x40);
        image.WordAt(0x10) = Placeholder;
        image.WordAt(0x20) = 0xE710;
        // Each site is checked when its turn comes and earlier patches are not undone, so after a
        // false result the image can hold a mixture of patched and unpatched sites.
        EXPECT_FALSE(rig.trace.InstrumentTrace(image));
        EXPECT_EQ(rig.Messages(), (std::vector<std::string>{"TRACE: LJMP not found at address 0020\nDo you have a "
                                                            "break there? If yes, please remove it and reload."}));
        EXPECT_EQ(image.WordAt(0x10), 0xD0CF);
        EXPECT_EQ(image.WordAt(0x20), 0xE710);
    }
    { // a chip without a trace driver
        TraceRig rig("QOR_GENERIC");
        rig.AddStatement("main.s 1 r0 2 %d", 0x10);
        ProgramImage image;
        FillImage(image, 0x40);
        // Word 0x10 holds the filler 0x1010, no placeholder, yet the message is about the driver:
        // the driver is looked up before the sites are checked.
        EXPECT_FALSE(rig.trace.InstrumentTrace(image));
        EXPECT_EQ(rig.Messages(),
                  (std::vector<std::string>{"TRACE: Cannot find matching \"traceAreloc\" (Qorlan internal error)"}));
    }
    { // no statements: nothing to do
        TraceRig rig;
        ProgramImage image;
        FillImage(image, 0x40);
        EXPECT_TRUE(rig.trace.InstrumentTrace(image));
        EXPECT_EQ(image.Length(), 0x40);
    }
}

TEST(TraceInstrument, EnabledFlagsSurviveARebuildAndTildeDisables) {
    TraceRig rig;
    rig.AddStatement("main.s 1 r0 2 a=%d", 0x10);
    rig.AddStatement("main.s 2 r0 2 ~b=%d", 0x20);
    rig.AddStatement("main.s 3 r0 2 c=%d", 0x30);
    // Each call stands for a rebuild: a new image with new placeholders, as the previous load
    // wrote over the old ones, but the same rig.trace, which has to carry the flags across.
    auto load = [&] {
        ProgramImage image;
        FillImage(image, 0x40);
        for (uint32_t site : {0x10u, 0x20u, 0x30u})
            image.WordAt(site) = Placeholder;
        return rig.trace.InstrumentTrace(image);
    };
    ASSERT_TRUE(load());
    // Taken once and read again after the second load, so Statements() has to keep returning the
    // same table object.
    const TraceStatementTable& table = rig.trace.Statements();
    // The '~' is a mark for the loader and is stripped from the format.
    EXPECT_EQ(table[1].format, "b=%d");
    EXPECT_EQ(table[1].enabled, 0);
    EXPECT_EQ(table[0].enabled, 1);

    rig.trace.SetEntryEnabled(2, false);
    rig.trace.SetEntryEnabled(1, true);
    rig.trace.SetEntryEnabled(7, false); // beyond the table: ignored
    ASSERT_TRUE(load());
    EXPECT_EQ(table[0].enabled, 1);
    EXPECT_EQ(table[1].enabled, 1); // the user's choice wins over the '~'
    EXPECT_EQ(table[2].enabled, 0);
}

TEST(TraceInstrument, StatementsBeyondThePatchWordStayUnpatched) {
    TraceRig rig;
    ProgramImage image;
    FillImage(image, 0x200);
    // Sites lie three words apart because a patched statement takes three words: the one before
    // the call, the call and its target. Index 0 uses words 3 to 5, index 64 would use 195 to 197.
    for (int i = 0; i < 65; ++i) {
        rig.AddStatement("main.s " + std::to_string(i + 1) + " r0 2 v=%d", static_cast<int32_t>(4 + 3 * i));
        image.WordAt(static_cast<uint32_t>(4 + 3 * i)) = Placeholder;
    }
    ASSERT_TRUE(rig.trace.InstrumentTrace(image));
    EXPECT_EQ(image.WordAt(4 + 3 * 63), 0xD0CF);
    // Index 63 is the last that fits below the 0x40 bit, giving 0x027F. Index 64 would be that bit
    // itself, hence the limit of 64.
    EXPECT_EQ(image.WordAt(3 + 3 * 63), 0x0240 | 63);
    EXPECT_EQ(image.WordAt(4 + 3 * 64), Placeholder);
    // The load still succeeds; the message lists what is left out, with the line number as written
    // in the source.
    EXPECT_EQ(rig.Messages(), (std::vector<std::string>{"TRACE: Too many trace statements: 65 Maximum is 64\nThese "
                                                        "statements are not traced:\nmain.s(65)"}));
}

// ---- C projects ------------------------------------------------------------------------------

using test::CTraceRig;

TEST(TraceInstrument, CCallSitesTakeTheirNumbersAndEntryVariants) {
    CTraceRig rig;
    // Sites at 0x10, 0x20, 0x30, 0x40: a long, a pointer to const, text, and a byte count.
    rig.info.AddGlobal(test::TraceSymbolName("main.c 5 big 'v=%d'").replace(0, 3, "_20"), 0x10, rig.Type("L"), false,
                       true);
    rig.info.AddGlobal(test::TraceSymbolName("main.c 6 ptr 'p=%p'").replace(0, 3, "_20"), 0x20, rig.Type("pkC"), false,
                       true);
    rig.info.AddGlobal(test::TraceSymbolName("main.c 7 $ 'text'").replace(0, 3, "_20"), 0x30, nullptr, false, true);
    rig.info.AddGlobal(test::TraceSymbolName("main.c 8 x 3 'x=%x'"), 0x40, rig.Type("I"), false, true);
    ProgramImage image;
    FillImage(image, 0x50);
    // The three symbols renamed to start with _20 belong to call sites of this shape: 0xFFFF, the
    // call, and the target 0x0400. All three words are checked before they are patched.
    for (uint32_t site : {0x10u, 0x20u, 0x30u}) {
        image.WordAt(site - 1) = 0xFFFF;
        image.WordAt(site) = 0xD0CF;
        image.WordAt(site + 1) = 0x0400;
    }
    // The other shape carries the byte count, 3, in the high byte of the word before the call. The
    // word after the call keeps its filler and is not checked.
    image.WordAt(0x3F) = 0x0300;
    image.WordAt(0x40) = 0xD0CF;

    ASSERT_TRUE(rig.trace.BuildTraceStatements(image)) << rig.trace.ErrorText();
    EXPECT_EQ(rig.trace.Statements()[0].type, "L");
    EXPECT_EQ(rig.trace.Statements()[1].type, "pkC");
    EXPECT_EQ(image.WordAt(0x0F), 0);
    // The variant selects an entry two words apart: 0x0400 + 2 * 1 here, 0x0400 + 2 * 2 for the
    // two sites below.
    EXPECT_EQ(image.WordAt(0x11), 0x0402); // long: variant 1
    // Here the statement's index replaces the whole 0xFFFF word, with no byte count beside it.
    EXPECT_EQ(image.WordAt(0x1F), 1);
    EXPECT_EQ(image.WordAt(0x21), 0x0404); // pointer to const: variant 2
    EXPECT_EQ(image.WordAt(0x31), 0x0404); // text: variant 2
    // Byte count 3 stays in the high byte and index 3 goes into the low byte; there is no 0x40 bit
    // as in assembler programs.
    EXPECT_EQ(image.WordAt(0x3F), 0x0303);
    EXPECT_EQ(rig.trace.FifoAddress(), 0x10300u);
    EXPECT_EQ(rig.trace.FormatContext().dataPage, 0x12u);
}

TEST(TraceInstrument, CCallSiteMismatchesNameTheWord) {
    struct Case {
        uint16_t before, call, target;
        const char* error;
    };
    // Each case spoils one of the three words around the site at 0x10, and the message must give
    // that word's own address: the call at 0010, the target at 0011, the word before at 000F.
    const Case cases[] = {
        {0xFFFF, 0xD0CE, 0x0400, "TRACE: adr= 0010 expected= D0CF read= D0CE"},
        {0xFFFF, 0xD0CF, 0x0500, "TRACE: adr= 0011 expected= 0400 read= 0500"},
        {0x0001, 0xD0CF, 0x0400, "TRACE: adr= 000F expected= FFFF read= 0001"},
    };
    for (const Case& c : cases) {
        CTraceRig rig;
        rig.info.AddGlobal(test::TraceSymbolName("main.c 5 v 'v=%d'").replace(0, 3, "_20"), 0x10, rig.Type("I"), false,
                           true);
        ProgramImage image;
        FillImage(image, 0x20);
        image.WordAt(0x0F) = c.before;
        image.WordAt(0x10) = c.call;
        image.WordAt(0x11) = c.target;
        EXPECT_FALSE(rig.trace.BuildTraceStatements(image));
        EXPECT_EQ(rig.trace.ErrorText(), c.error);
    }
}

TEST(TraceInstrument, TooManyCStatementsWarnAndOnlyTheFirst128ArePatched) {
    CTraceRig rig;
    ProgramImage image;
    FillImage(image, 0x400);
    for (int i = 0; i < 129; ++i) {
        const uint32_t site = 4 + 3 * static_cast<uint32_t>(i);
        rig.info.AddGlobal(test::TraceSymbolName("main.c " + std::to_string(i) + " x 2 'x=%d'"),
                           static_cast<int32_t>(site), rig.Type("I"), false, true);
        image.WordAt(site - 1) = 0x0200;
        image.WordAt(site) = 0xD0CF;
    }
    // Too many statements are a warning, not an error: the build goes on and returns true.
    ASSERT_TRUE(rig.trace.BuildTraceStatements(image)) << rig.trace.ErrorText();
    EXPECT_EQ(rig.Messages(),
              (std::vector<std::string>{"Too many trace entries: 129 Maximum is 128\nTrace output may be corrupted"}));
    // Index 127 gives 0x027F. Index 128 would need 0x80, so its word keeps the bare byte count
    // 0x0200.
    EXPECT_EQ(image.WordAt(3 + 3 * 127), 0x0200 | 127);
    EXPECT_EQ(image.WordAt(3 + 3 * 128), 0x0200);
}

// The link places the FIFO in the data area and lists its address within the data page; the
// library reaches it through __dp0h, and so must the IDE. A FIFO listed with its page keeps it.
TEST(TraceInstrument, CFifoInTheDataAreaTakesTheDataPage) {
    struct Case {
        const char* map;
        uint32_t fifo;
    };
    // With a page of 0x8E1, address 2 becomes 0x8E1 * 0x10000 + 2 = 0x08E10002. 0x10300 is above
    // 0xFFFF and so has its page already. Without __dp0h there is no page to add and 2 stays 2.
    for (const Case& c :
         {Case{"__dp0h = 0x8E1\n   00002  ___trace_fifo\n", 0x08E10002u},
          Case{"__dp0h = 0x8E1\n   10300  ___trace_fifo\n", 0x10300u}, Case{"   00002  ___trace_fifo\n", 0x2u}}) {
        SCOPED_TRACE(c.map);
        CTraceRig rig;
        TraceProgram program = rig.trace.Program();
        program.mapText = c.map;
        rig.trace.SetProgram(program);
        ProgramImage image;
        FillImage(image, 0x20);
        // The FIFO address is worked out even though this test adds no trace statement.
        ASSERT_TRUE(rig.trace.BuildTraceStatements(image)) << rig.trace.ErrorText();
        EXPECT_EQ(rig.trace.FifoAddress(), c.fifo);
    }
}

TEST(TraceInstrument, ProgramsWithoutTraceAreLeftAlone) {
    CTraceRig rig;
    TraceProgram program = rig.trace.Program();
    program.buildUsesTrace = false;
    rig.trace.SetProgram(program);
    rig.info.AddGlobal(test::TraceSymbolName("main.c 5 v 'v=%d'"), 0x10, rig.Type("I"), false, true);
    ProgramImage image;
    FillImage(image, 0x20);
    // The image has no call at 0x10, so success with an empty table shows that the symbol was
    // passed over and the site not checked.
    EXPECT_TRUE(rig.trace.BuildTraceStatements(image));
    EXPECT_EQ(rig.trace.Statements().Count(), 0);
}

// ---- the FIFO --------------------------------------------------------------------------------

TEST(TraceInstrument, InitFifoClearsTheHeaderAndWritesTheControlWord) {
    TraceRig rig; // QORA420: class flag 0x10000 sets bits 0 and 1
    test::RecordingTargetAccess target;
    target.SetRunState(ITargetAccess::RunStateHalted);
    rig.trace.SetTarget(&target);
    ProgramImage image;
    FillImage(image, 0x40);
    rig.AddStatement("main.s 1 r0 2 %d", 0x10);
    rig.module.AddSymbol("__trace_fifo", 0x18000, 0, 0);
    image.WordAt(0x10) = Placeholder;
    ASSERT_TRUE(rig.trace.InstrumentTrace(image));
    // Filled with a non-zero value first, otherwise the zeros expected below could be mere initial
    // contents.
    for (uint32_t i = 1; i <= 3; ++i)
        target.SetMemory(0x18000 + i, 0x1234);
    rig.trace.WatchPaneBoxes() = {true, true, false};
    EXPECT_TRUE(rig.trace.InitFifo(false));
    // Bits 0 and 1 give 3; the remaining 0x40 is bit 6. The control word is word 0 of the FIFO, in
    // front of the three cleared ones.
    EXPECT_EQ(target.Memory(0x18000), 0x0043);
    for (uint32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(target.Memory(0x18000 + i), 0);
    EXPECT_TRUE(rig.Messages().empty());
}

TEST(TraceInstrument, InitFifoOutsideRamOnTheSimulatedTarget) {
    test::HaltedTarget target("QORA420", {});
    ASSERT_TRUE(target.ok);
    // Covers the FIFO's word 0 and the three header words after it, so the RAM test at 0x18000 has
    // to fail.
    EXPECT_EQ(target.Ask("set-dropped 18000 4"), "ok");
    TraceRig rig;
    rig.trace.SetTarget(&target.Access());
    rig.AddStatement("main.s 1 r0 2 %d", 0x10);
    rig.module.AddSymbol("__trace_fifo", 0x18000, 0, 0);
    ProgramImage image;
    FillImage(image, 0x40);
    image.WordAt(0x10) = Placeholder;
    ASSERT_TRUE(rig.trace.InstrumentTrace(image));
    // A FIFO outside RAM is reported to the user but is no failure of the call: the result is
    // true, and the message alone tells the cases apart.
    EXPECT_TRUE(rig.trace.InitFifo(false));
    // The address is shown as page and offset, 0x18000 as 0001:8000.
    EXPECT_EQ(rig.Messages(),
              (std::vector<std::string>{"It seems that the trace fifo is not in RAM (0001:8000). Trace is disabled"}));
}

} // namespace
} // namespace qor
