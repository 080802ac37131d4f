/*
 * Runs the assembler over sources of a few lines and checks what a run leaves behind: diagnostics,
 * listing, image words, symbols, jump fixes and the events sent to the build environment. Most
 * tests take an assembler from the bench whose passes are scripted, set hooks and options, call
 * Build and read the outcome through ResultsOf. Tests that depend on the real statements use a
 * plain assembler or install their own steps. Hooks and options have to be in place before Build,
 * and the environment belongs to the bench, so assemblers made from the same bench see each
 * other's changes to it.
 */
#include "support/KyvAssembly.h"
#include "support/ScriptedAsm16.h"

#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvPredefinedSymbolTable.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvSymbolTable.h"
#include "asm/kyv/output/KyvCodeImage.h"
#include "asm/kyv/output/KyvListing.h"
#include "asm/kyv/output/KyvObjectWriter.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace qor::test {
namespace {

using Kind = HeadlessBuildEnvironment::EventKind;

// The reporter's lines as the run left them, the totals line last.
std::vector<std::string> DiagnosticTexts(const KyvAssembly& run) {
    // The totals line is held apart from the diagnostics; it is added to a copy, and only if the
    // run wrote one.
    std::vector<std::string> lines = run.diagnostics;
    if (!run.totalsLine.empty())
        lines.push_back(run.totalsLine);
    return lines;
}

TEST(Asm16Frame, CleanRunReportsStatusProgressAndTotals) {
    AsmBench bench;
    auto a = bench.Make("prog.asm");
    AsmSourcefile source = Source({"; one", "; two", "\tEND"});
    a->Build(source);

    const auto statuses = bench.env.EventsOf(Kind::Status);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].text, "Building Kyv program...");
    EXPECT_EQ(statuses[1].text, "Ready");
    const auto begins = bench.env.EventsOf(Kind::BeginProgress);
    ASSERT_EQ(begins.size(), 1u);
    // Three lines taken through two passes make six steps. The positions below run from 0 to 5 and
    // then go back to 0 when the build is over.
    EXPECT_EQ(begins[0].value, 6);
    const auto positions = bench.env.EventsOf(Kind::SetProgress);
    std::vector<int> values;
    for (const auto& p : positions)
        values.push_back(p.value);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));

    const KyvAssembly results = ResultsOf(*a.assembler);
    // The scripted passes list nothing themselves, so the listing holds only its heading and the
    // totals, which carry a "!" that the diagnostics do not have.
    EXPECT_EQ(results.listing, (std::vector<std::string>{"Kyv", "!0 error(s) 0 warning(s)"}));
    EXPECT_EQ(DiagnosticTexts(results), (std::vector<std::string>{"0 error(s) 0 warning(s)"}));
    EXPECT_FALSE(results.relocatable);
    EXPECT_EQ(results.runCount, 1);
    EXPECT_EQ(results.Word(0), 0x4B45u);
}

TEST(Asm16Frame, ProgressGoesToTheListenerOnlyWhenNotKept) {
    AsmBench bench;
    // Position events then reach the listener without being stored. The BeginProgress event is
    // still kept, as the last check shows.
    bench.env.keepProgressEvents = false;
    std::vector<int> heard;
    bench.env.listener = [&](const HeadlessBuildEnvironment::Event& event) {
        if (event.kind == Kind::SetProgress)
            heard.push_back(event.value);
    };
    auto a = bench.Make("prog.asm");
    AsmSourcefile source = Source({"; one", "; two", "\tEND"});
    a->Build(source);

    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_TRUE(bench.env.EventsOf(Kind::SetProgress).empty());
    EXPECT_EQ(bench.env.EventsOf(Kind::BeginProgress).size(), 1u);
}

TEST(Asm16Frame, StepOrder) {
    AsmBench bench;
    auto a = bench.Make("order.s");
    // The value pass 1 returns for a line ends up as that line's longForm flag, which the pass 2
    // hook reads back. Indexes count from 0.
    a.script->pass1 = [](KyvAssemblerParts&, int32_t index) {
        // Pass 1 marks the first statement as taking its long form.
        return index == 0 ? 1 : 0;
    };
    a.script->pass2 = [](KyvAssemblerParts& s, int32_t index) {
        EXPECT_EQ(s.data.lines[static_cast<size_t>(index)].longForm, index == 0);
    };
    AsmSourcefile source = Source({"	LJMP x", "	END"});
    a->Build(source);
    // Pass 1 sees all lines before pass 2 sees the first one, and the header step stands between
    // them. Each pass enters one other segment, cst or fixd, before it settles in text.
    EXPECT_EQ(a.script->steps, (std::vector<std::string>{"preprocess /work/src/order.s", "switch cst", "switch text",
                                                         "pass1 0", "pass1 1", "header", "switch fixd", "switch text",
                                                         "pass2 0", "pass2 1", "finish"}));
    // The first line names the source file; every line has its number in it.
    const KyvAssembly results = ResultsOf(*a.assembler);
    ASSERT_EQ(results.expanded.size(), 2u);
    // Only the first line is checked for the file name, while the second is found by its number,
    // which counts from 1.
    EXPECT_EQ(results.expanded[0].FileName(), "/work/src/order.s");
    EXPECT_EQ(results.expanded[1].fileLine, 2);
}

TEST(Asm16Frame, RelocatableByNameIgnoringCase) {
    struct Case {
        const char* name;
        // The ending .s decides, in either case; a bare "s" has no ending and stays absolute.
        // Keeping the case of names follows the same rule.
        bool relocatable;
    } cases[] = {{"main.s", true}, {"MAIN.S", true}, {"main.asm", false}, {"main.src", false}, {"s", false}};
    for (const Case& c : cases) {
        AsmBench bench;
        auto a = bench.Make(c.name);
        AsmSourcefile source = Source({"\tEND"});
        a->Build(source);
        const KyvAssembly results = ResultsOf(*a.assembler);
        EXPECT_EQ(results.relocatable, c.relocatable) << c.name;
        EXPECT_EQ(results.keepCase, c.relocatable) << c.name;
    }
    AsmBench bench;
    auto a = bench.Make("main.s");
    AsmSourcefile source = Source({"\tEND"});
    a->Build(source);
    // Entries read "from>to". Nothing stands before the ">" at the start of each pass, so pass 2
    // begins without a current segment and does not carry on from the text segment of pass 1.
    EXPECT_EQ(a.script->segmentSwitches, (std::vector<std::string>{">cst", "cst>text", ">fixd", "fixd>text"}));

    // A driver may force either mode whatever the name says.
    auto forced = bench.Make("main.asm");
    // The name main.asm alone would make this run absolute, so the result can only come from the
    // option.
    forced->options.relocatable = true;
    forced->Build(source);
    EXPECT_TRUE(ResultsOf(*forced.assembler).relocatable);
}

// The build's generic switch overrides the target it gave: a run begun after setting it uses the
// generic row, not the Cxxx row of the target (the keyword tables loaded after it: KyvInstructionTest).
TEST(Asm16Frame, GenericSwitchOverridesTheTargetOfARun) {
    struct Case {
        bool generic;
        bool cxxx;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        AsmBench bench("QORC210");
        auto run = bench.MakePlain("x.asm", c.generic);
        // Beginning the run is enough to choose the chip row; no source is assembled here.
        run->BeginRun(false);
        const KyvChipState& chip = run->Parts().data.chip;
        EXPECT_EQ(chip.IsCxxxTarget(), c.cxxx) << c.generic;
        // Compares addresses, not contents: the run has to use the shared generic row itself, and
        // a row with equal values would not pass.
        EXPECT_EQ(&chip.ChipRow() == &CpuClass::Generic(), c.generic) << c.generic;
    }
}

TEST(ChipClasses, FindsModelsIgnoringCase) {
    EXPECT_EQ(ChipClasses().size(), 20u);
    // An unknown model gives null, as the last check shows, so this stops the test before the next
    // lines dereference a lookup.
    ASSERT_NE(FindChipClass("qorc242"), nullptr);
    EXPECT_EQ(FindChipClass("QORC242")->familyCode, 0xCFFF);
    EXPECT_EQ(FindChipClass("QOR_GENERIC")->classMask, 0x1000u);
    EXPECT_EQ(FindChipClass("QORX999"), nullptr);
}

TEST(Asm16Frame, AbsoluteAssemblyClearsOptionBitsAndAesSettings) {
    AsmBench bench;
    // The absolute run turns 0x17 into 0x14, which clears the two lowest bits and keeps the
    // others.
    bench.env.optionWord = 0x17;
    ASSERT_TRUE(bench.env.aesKey.Parse("0x0123 4567 89AB CDEF 0123 4567 89AB CDEF"));
    ASSERT_TRUE(bench.env.aesRegions.Add(0, 1, 2, 3, 4));
    // The relocatable run has to come first: both assemblers share the bench's environment, and
    // the absolute run empties the settings that this one must leave alone.
    auto relocatable = bench.Make("a.s");
    AsmSourcefile source = Source({"\tEND"});
    relocatable->Build(source);
    EXPECT_EQ(bench.env.optionWord, 0x17u);
    EXPECT_EQ(bench.env.aesRegions.Count(), 1);

    auto absolute = bench.Make("a.asm");
    absolute->Build(source);
    EXPECT_EQ(bench.env.optionWord, 0x14u);
    EXPECT_EQ(bench.env.aesRegions.Count(), 0);
    EXPECT_TRUE(bench.env.aesKey.IsHidden());
}

TEST(Asm16Frame, PredefinesRegistersOfTheTargetClass) {
    {
        AsmBench bench;
        auto a = bench.Make("a.asm", true);
        AsmSourcefile source = Source({"\tEND"});
        a->Build(source);
        const KyvAssembly results = ResultsOf(*a.assembler);
        int registers = 0;
        // Walks the whole table but counts only the names the run defined, so entries that do not
        // apply to this target are passed over.
        for (const auto& entry : Asm16PredefinedSymbolTable())
            if (const auto symbol = results.symbolFlags.find(entry.name); symbol != results.symbolFlags.end()) {
                ++registers;
                EXPECT_EQ(symbol->second, 0x51u) << entry.name;
            }
        EXPECT_EQ(registers, 26);
    }
    {
        AsmBench bench("QORB630"); // class 0x4
        auto a = bench.Make("a.asm");
        AsmSourcefile source = Source({"\tEND"});
        a->Build(source);
        uint32_t value = 0, flags = 0;
        // The live table is used in place of the collected results because a Lookup can itself
        // change a symbol's flags, and that is part of what is checked.
        KyvSymbolTable& symbols = *a->Parts().symbolTable;
        ASSERT_TRUE(symbols.Lookup(KyvSourceLocation{}, "DIVIDE16", &value, &flags));
        EXPECT_EQ(value, 0x75u);
        EXPECT_EQ(flags, 0x61u);
        ASSERT_TRUE(symbols.Lookup(KyvSourceLocation{}, "LBSL", &value, &flags));
        EXPECT_EQ(value, 0x92u);
        EXPECT_FALSE(symbols.Lookup(KyvSourceLocation{}, "DMA", &value)); // A42x only
        ASSERT_TRUE(symbols.Lookup(KyvSourceLocation{}, "$XDATA_PAGE", &value, &flags));
        EXPECT_EQ(value, 0x400u);
        EXPECT_EQ(flags, 0x41u);
        ASSERT_TRUE(symbols.Lookup(KyvSourceLocation{}, "$XDATA_START", &value));
        EXPECT_EQ(value, 0u);
        ASSERT_TRUE(symbols.Lookup(KyvSourceLocation{}, "$SZPARAM", &value, &flags));
        EXPECT_EQ(flags, 0x41u);
        // The fatal-handler names are external: unreferenced until looked up, then marked.
        EXPECT_EQ(symbols.Records().Lookup("CRTKYV$FATAL$")->flags, 0x4u);
        ASSERT_TRUE(symbols.Lookup(KyvSourceLocation{}, "CRTKYV$FATAL$", &value, &flags));
        EXPECT_EQ(flags, 0x24u);
        const KyvObjectWriter& objectWriter = *a->Parts().objectWriter;
        // All three external names are known to the object writer, yet none has a number, even
        // after the lookup above.
        EXPECT_EQ(objectWriter.Externals().TotalCount(), 3u);
        EXPECT_EQ(objectWriter.Externals().NumberedCount(), 0);
    }
}

TEST(Asm16Frame, ImageHeaderFollowsTheClassMask) {
    for (const char* chip : {"QORC242", "QORA420"}) {
        AsmBench bench(chip);
        auto a = bench.Make("a.asm");
        a.script->pass1 = [](KyvAssemblerParts& s, int32_t) {
            // Stands in for a program of 0x12345 bytes. The pass 2 hook sets the location counter
            // to the same value, because an absolute assembly reports a phase error when the two
            // differ.
            s.segments->HighestCode() = 0x12345;
            return 0;
        };
        a.script->pass2 = [](KyvAssemblerParts& s, int32_t) { s.segments->LocationCounter() = 0x12345; };
        AsmSourcefile source = Source({"\tEND"});
        a->Build(source);
        const KyvAssembly results = ResultsOf(*a.assembler);
        // chip is a plain pointer, so it goes through std::string to compare the text and not the
        // address.
        if (std::string(chip) == "QORC242") {
            // The size is split over two words: 0x12345 has the low word 0x2345 and the high word
            // 0x1.
            EXPECT_EQ(results.Word(1), 0x2345u);
            EXPECT_EQ(results.Word(2), 0x1u);
            EXPECT_EQ(results.Word(3), 0xE000u);
        } else {
            EXPECT_EQ(results.Word(1), 0x2345u); // the high bits of every code cell are cleared at the end
        }
        // The size kept in the results is the full one for both chips, whatever the header words
        // hold.
        EXPECT_EQ(results.finalCodeSize, 0x12345);
        EXPECT_EQ(results.errors, 0);
    }
}

TEST(Asm16Frame, PhaseErrorOnceAfterAllLinesInAbsoluteAssemblies) {
    for (const char* name : {"a.asm", "a.s"}) {
        AsmBench bench;
        auto a = bench.Make(name);
        a.script->pass1 = [](KyvAssemblerParts& s, int32_t) {
            // Three lines raise the pass 1 size to 3, while pass 2 never moves the location
            // counter, so the sizes disagree at the end.
            s.segments->HighestCode() += 1;
            return 0;
        };
        AsmSourcefile source = Source({"\tNOP", "\tNOP", "\tEND"});
        a->Build(source);
        const bool absolute = std::string(name) == "a.asm";
        const KyvAssembly results = ResultsOf(*a.assembler);
        // Only the absolute assembly compares the sizes; the same mismatch under the name a.s goes
        // without a report.
        EXPECT_EQ(results.errors, absolute ? 1 : 0) << name;
        if (absolute) {
            ASSERT_FALSE(results.diagnostics.empty());
            EXPECT_EQ(results.diagnostics[0],
                      "!E /work/src/a.asm(3): Phase error between passes: binary sizes don't match");
            EXPECT_EQ(results.totalsLine, "1 error(s) 0 warning(s)");
            ASSERT_FALSE(results.listing.empty());
            EXPECT_EQ(results.listing.back(), "!1 error(s) 0 warning(s)");
        }
    }
}

TEST(Asm16Frame, JumpFixRepeatsOnceForCurableJumps) {
    AsmBench bench;
    auto a = bench.Make("a.s");
    a->options.jumpFix = 1;
    a.script->pass2 = [](KyvAssemblerParts& s, int32_t index) {
        const auto& fixes = s.data.persistentJumpFixes.Locations();
        // Looks for this line among the fixes collected so far. The first run finds none and
        // reports the jump; the second finds it and stays silent, as a jump in its longer form
        // would.
        const bool fixed =
            std::any_of(fixes.begin(), fixes.end(), [&](const JumpFixLocation& l) { return l.line == index; });
        if (index == 1 && !fixed)
            s.reporter->ReportError(KyvSourceLocation{index}, "Jump out of range: (200) [-128:+127]", true);
    };
    AsmSourcefile source = Source({"\tNOP", "\tSJMP far", "\tEND"});
    a->Build(source);
    const KyvAssembly results = ResultsOf(*a.assembler);
    EXPECT_EQ(results.runCount, 2);
    EXPECT_EQ(results.errors, 0);
    ASSERT_EQ(results.persistentJumpFixes.size(), 1u);
    // Locations count lines from 0, so the jump on the second line of the file is stored as 1.
    EXPECT_EQ(results.persistentJumpFixes[0], (JumpFixLocation{"/work/src/a.s", 1}));
    EXPECT_EQ(bench.directory.Generation(), 1u);
    // Nothing of the first run's error is left: the diagnostics and totals are those of the last
    // run alone.
    EXPECT_EQ(DiagnosticTexts(results), (std::vector<std::string>{"0 error(s) 0 warning(s)"}));
}

// A location is a line of one file: the same line of another file is a location of its own, a
// location reported twice is kept once, and the next Build starts with none fixed.
TEST(Asm16Frame, JumpFixLocationsArePerFileAndForgottenByTheNextBuild) {
    AsmBench bench;
    auto a = bench.Make("a.s");
    a->options.jumpFix = 1;
    a.script->pass2 = [](KyvAssemblerParts& s, int32_t index) {
        if (index != 1 && index != 2)
            return;
        s.data.position.currentFileName = index == 1 ? "/work/src/a.s" : "/work/src/b.inc";
        s.data.lines[static_cast<size_t>(index)].fileLine = 2;
        // Reports until the location is fixed, and twice each time, so a list that kept duplicates
        // would differ from the two expected entries.
        if (!s.data.persistentJumpFixes.Contains(s.data.position.currentFileName, 1))
            for (int report = 0; report < 2; ++report)
                s.reporter->ReportError(KyvSourceLocation{index}, "Jump out of range: (200) [-128:+127]", true);
    };
    const std::vector<JumpFixLocation> fixed{{"/work/src/a.s", 1}, {"/work/src/b.inc", 1}};
    // The same assembler builds twice. Had the fixes of the first build survived, the second would
    // report nothing and end after one run instead of two.
    for (int build = 1; build <= 2; ++build) {
        AsmSourcefile source = Source({"\tNOP", "\tSJMP far", "\tSJMP far", "\tEND"});
        a->Build(source);
        const KyvAssembly results = ResultsOf(*a.assembler);
        EXPECT_EQ(results.runCount, 2) << "build " << build;
        EXPECT_EQ(results.errors, 0) << "build " << build;
        EXPECT_EQ(results.persistentJumpFixes, fixed) << "build " << build;
        const KyvJumpFixes& fixes = a->Parts().data.persistentJumpFixes;
        // The stored line is 1, counted from 0; asking with the number 2 from the file must not
        // match.
        EXPECT_FALSE(fixes.Contains("/work/src/a.s", 2));
        EXPECT_FALSE(fixes.Contains("/work/src/c.inc", 1));
    }
}

TEST(Asm16Frame, JumpFixStopsWhenNothingNewIsCollected) {
    AsmBench bench;
    auto a = bench.Make("a.s");
    a->options.jumpFix = 1;
    // The error comes back in each run whatever has been collected, so the second run adds nothing
    // new and no third one is started.
    a.script->pass2 = [](KyvAssemblerParts& s, int32_t index) {
        if (index == 0)
            s.reporter->ReportError(KyvSourceLocation{index}, "Function declared as (int)", true);
    };
    AsmSourcefile source = Source({"\tCALL f", "\tEND"});
    a->Build(source);
    const KyvAssembly results = ResultsOf(*a.assembler);
    EXPECT_EQ(results.runCount, 2);
    EXPECT_EQ(results.errors, 1); // reported once, by the last run
    // One line for the error and one for the totals.
    EXPECT_EQ(DiagnosticTexts(results).size(), 2u);
}

TEST(Asm16Frame, JumpFixRepetitionIsBounded) {
    AsmBench bench;
    auto a = bench.Make("a.s");
    a->options.jumpFix = 1;
    // Each run finds a different location, as a fault that moves from run to run would.
    a.script->pass2 = [](KyvAssemblerParts& s, int32_t index) {
        // The line number grows with the number of fixes: 10 in the first run, 11 in the second
        // and so on. Each run therefore collects something new, and only the limit can end the
        // repetition.
        if (index == 0)
            s.data.lines[0].fileLine = static_cast<int32_t>(s.data.persistentJumpFixes.Locations().size()) + 10;
        if (index == 0)
            s.reporter->ReportError(KyvSourceLocation{index}, "Jump out of range: (40000) [-32766:+32769]", true);
    };
    AsmSourcefile source = Source({"\tLJMP x", "\tEND"});
    a->Build(source);
    const KyvAssembly results = ResultsOf(*a.assembler);
    EXPECT_EQ(results.runCount, KyvAssemblerParts::MaxJumpFixRuns);
    // The jump error of the last run counts as one, and the message that the fixing did not settle
    // is the second.
    EXPECT_EQ(results.errors, 2);
    ASSERT_GE(DiagnosticTexts(results).size(), 2u);
    EXPECT_NE(DiagnosticTexts(results)[1].find("Jump fixing did not settle after 8 runs"), std::string::npos);
}

TEST(Asm16Frame, NoJumpFixCollectionWhenTheSwitchIsOff) {
    AsmBench bench;
    auto a = bench.Make("a.s");
    // The same error as in the curable case, but with options.jumpFix left alone: there is no
    // second run and the error stands.
    a.script->pass2 = [](KyvAssemblerParts& s, int32_t index) {
        if (index == 0)
            s.reporter->ReportError(KyvSourceLocation{index}, "Jump out of range: (200) [-128:+127]", true);
    };
    AsmSourcefile source = Source({"\tSJMP x", "\tEND"});
    a->Build(source);
    const KyvAssembly results = ResultsOf(*a.assembler);
    EXPECT_EQ(results.runCount, 1);
    EXPECT_EQ(results.errors, 1);
}

TEST(Asm16Frame, TraceFifoPlacement) {
    // In CODE the buffer starts behind the driver: 0x100 + 4 = 0x104, and 260 more bytes end at
    // 0x208. In XDATA the driver size is not added: page 2 with offset 0x10 gives 0x20010, ending
    // at offset 0x114. A program that defines __TRACE_FIFO itself gets no placement and no
    // message.
    struct Case {
        const char* define;
        uint32_t value;
        const char* message;
        int32_t start;
        int32_t size;
    } cases[] = {
        {nullptr, 0, "Trace fifo will be located in CODE segment, from 0000:0104 to 0000:0208", 0x104, 260},
        {"XDATAPAGE", 2, "Trace fifo will be located in XDATA segment, from 0002:0010 to 0002:0114", 0x20010, 260},
        {"__TRACE_FIFO", 0, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        AsmBench bench;
        // TRACEGEN asks the environment for the driver's sizes.
        bench.env.hasTraceDriver = true;
        bench.env.traceDriverSize = 4;
        bench.env.traceFifoSize = 260;
        auto a = bench.Make("t.asm");
        // Plays the TRACEGEN statement on the second line, since the scripted pass does not
        // interpret the source text.
        a.script->pass1 = [&c](KyvAssemblerParts& s, int32_t index) {
            if (index == 1) {
                TraceFifoState& fifo = s.trace->Fifo();
                fifo.requested = true;
                fifo.driverSize = 4;
                // Stores the statement's line, counted from 0, and its file; the placement report
                // takes its "t.asm(2)" from here.
                fifo.tracegen = {1, s.reporter->FileIndex(s.data.position.currentFileName)};
                // Sets the ends of the two segments as if code and data had been assembled; the
                // placement is worked out from them after pass 1.
                s.segments->SavedCounters()[SegmentCode] = 0x100;
                s.segments->SavedCounters()[SegmentXdata] = 0x10;
                if (c.define)
                    s.symbolTable->Define(KyvSourceLocation{}, c.define, c.value, 0x1);
            }
            return 0;
        };
        AsmSourcefile source = Source({"; x", "\tTRACEGEN", "\tEND"});
        a->Build(source);
        const KyvAssembly results = ResultsOf(*a.assembler);
        EXPECT_TRUE(results.traceFifo.requested);
        // Holds in all three cases: the end of the code is recorded even when no buffer is placed.
        EXPECT_EQ(results.traceFifo.endOfCode, 0x100);
        EXPECT_EQ(results.traceFifo.fifoStart, c.start);
        EXPECT_EQ(results.traceFifo.fifoSize, c.size);
        if (c.message) {
            ASSERT_EQ(DiagnosticTexts(results).size(), 2u);
            EXPECT_EQ(results.diagnostics[0], std::string("!W3 /work/src/t.asm(2): ") + c.message);
            EXPECT_EQ(results.warnings, 1);
        } else {
            EXPECT_EQ(results.warnings, 0);
        }
    }
}

// The FIFO is placed at the end of pass 1, when the run has read on to the main file's last
// line: the report names the TRACEGEN statement, in the include file, and is listed under it.
TEST(Asm16Frame, TraceFifoPlacementNamesTheTracegenStatementOfAnIncludeFile) {
    const std::string dir = ScratchFolder();
    // The stream is a temporary, so the file is closed and complete before the build reads it.
    // File names are joined to dir directly, which relies on its trailing separator.
    std::ofstream(dir + "fifo.inc", std::ios::binary) << "; the trace fifo\n\tTRACEGEN\n";
    AsmBench bench;
    bench.env.hasTraceDriver = true;
    bench.env.traceDriverSize = 4;
    bench.env.traceFifoSize = 260;
    // A plain assembler is needed here, because the include and the TRACEGEN statement have to be
    // carried out for real.
    std::unique_ptr<CAsm16> a = bench.MakePlain("t.asm");
    a->options.sourceFolder = dir;
    AsmSourcefile source = Source({"; main", "$INCLUDE fifo.inc", "\tnop", "\tnop", "\tEND"});
    a->Build(source);
    const KyvAssembly results = ResultsOf(*a);
    ASSERT_TRUE(results.traceFifo.requested);
    std::vector<std::string> placement;
    for (const std::string& line : DiagnosticTexts(results))
        if (line.find("Trace fifo will be located") != std::string::npos)
            placement.push_back(line);
    // The two nops end the code at 2, and the 4 driver bytes put the start at 6; 6 + 260 = 266 is
    // 0x10A. The line number 2 is the place of TRACEGEN inside fifo.inc.
    EXPECT_EQ(placement, (std::vector<std::string>{"!W3 " + dir +
                                                   "fifo.inc(2): Trace fifo will be located in CODE segment, from "
                                                   "0000:0006 to 0000:010A"}));
    const std::vector<std::string>& listing = results.listing;
    const auto tracegen = std::find_if(listing.begin(), listing.end(), [](const std::string& line) {
        return line.find("TRACEGEN") != std::string::npos;
    });
    ASSERT_NE(tracegen, listing.end());
    // Searches from the TRACEGEN line onwards, so a report listed above its statement would not be
    // found.
    EXPECT_NE(std::find_if(tracegen, listing.end(),
                           [](const std::string& line) {
                               return line.starts_with("!W3 ") &&
                                      line.find("fifo.inc(2): Trace fifo") != std::string::npos;
                           }),
              listing.end());
}

TEST(Asm16Frame, SplitArgumentSpec) {
    // The two bytes that open and close the argument part in these texts.
    const std::string open(1, '\xC9'), close(1, '\xCA');
    // An empty argument part reads as "void", and one that is not closed after its opening byte
    // gives empty arguments. Where there is no opening byte, or it is the first character and
    // leaves no name, the text comes back whole and the arguments are not touched.
    struct Case {
        std::string text, name, arguments;
    } cases[] = {
        {"f" + open + close, "f", "void"},
        {"f" + open + "int a" + close, "f", "int a"},
        {"f" + open + "int", "f", ""},
        {close + "f" + open, close + "f", ""},
        {open + "x" + close, open + "x" + close, "kept"},
        {"plain", "plain", "kept"},
    };
    for (const Case& c : cases) {
        // Starts with a marker text, so a case that must leave the arguments alone can be told
        // from one that empties them.
        std::string arguments = "kept";
        EXPECT_EQ(kyv::SplitArgumentSpec(c.text, arguments), c.name);
        EXPECT_EQ(arguments, c.arguments);
    }
}

TEST(Asm16Frame, HashNameNoCase) {
    EXPECT_EQ(HashNameNoCase("abc"), HashNameNoCase("ABC"));
    // With no characters to mix in, the hash is its start value. The next check makes sure that a
    // long name still stays below 0xFFFFFD.
    EXPECT_EQ(HashNameNoCase(""), 5381u);
    EXPECT_LT(HashNameNoCase("a long program name that wraps around"), 0xFFFFFDu);
}

TEST(Asm16Reporters, WarningsFollowTheLevelAndRepeatsAreDropped) {
    AsmBench bench;
    auto a = bench.Make("w.asm");
    a.script->pass2 = [](KyvAssemblerParts& s, int32_t index) {
        if (index != 0)
            return;
        KyvDiagnostics& reporter = *s.reporter;
        // Level 3 lies above the warning level 2 and is dropped. Level 0 gets through and is
        // printed as a plain "!W" without a number.
        reporter.ReportMessage(KyvSourceLocation{index}, "minor", 3);
        reporter.ReportMessage(KyvSourceLocation{index}, "needs care", 2);
        // Repeats the line before it and must neither be printed nor counted, which is why the
        // totals show two warnings.
        reporter.ReportMessage(KyvSourceLocation{index}, "needs care", 2);
        reporter.ReportMessage(KyvSourceLocation{index}, "always", 0);
        reporter.ReportError(KyvSourceLocation{index}, "bad \"thing\"", false);
        reporter.ReportError(KyvSourceLocation{index}, "bad \"thing\"", false);
        // Listed after the reports, yet it stands above them in the listing: messages wait until
        // the line of their statement has been written.
        s.listing->ListLine(KyvSourceLocation{index}, "\t\tX", -1);
    };
    a->options.warningLevel = 2;
    AsmSourcefile source = Source({"X", "\tEND"});
    a->Build(source);
    const KyvAssembly results = ResultsOf(*a.assembler);
    // Double quotes in a message become single ones. The diagnostics give the full path, while the
    // listing below names the same file relative to the output folder.
    EXPECT_EQ(DiagnosticTexts(results), (std::vector<std::string>{
                                            "!W2 /work/src/w.asm(1): needs care",
                                            "!W /work/src/w.asm(1): always",
                                            "!E /work/src/w.asm(1): bad 'thing'",
                                            "1 error(s) 2 warning(s)",
                                        }));
    EXPECT_EQ(results.listing, (std::vector<std::string>{
                                   "Kyv",
                                   "\t\tX",
                                   "!W2 ../src/w.asm(1): needs care",
                                   "!W ../src/w.asm(1): always",
                                   "!E ../src/w.asm(1): bad 'thing'",
                                   "!1 error(s) 2 warning(s)",
                               }));
}

TEST(Asm16Reporters, CompilerOutputRefersToTheListing) {
    AsmBench bench;
    auto a = bench.Make("c.s");
    a->options.compilerOutput = true;
    a.script->pass2 = [](KyvAssemblerParts& s, int32_t index) {
        if (index != 1)
            return;
        // The first error of a statement is also put behind its listing line as "; ERROR: first";
        // after that both texts follow on lines of their own, without the "!E" and the position.
        s.reporter->ReportError(KyvSourceLocation{index}, "first", false);
        s.reporter->ReportError(KyvSourceLocation{index}, "second", false);
        s.listing->ListLine(KyvSourceLocation{index}, "\t\tbad", -1);
    };
    AsmSourcefile source = Source({"; c", "\tbad", "\tEND"});
    a->Build(source);
    const KyvAssembly results = ResultsOf(*a.assembler);
    EXPECT_EQ(results.listing, (std::vector<std::string>{"Kyv", "\t\tbad\t; ERROR: first", "first", "second",
                                                         "!2 error(s) 0 warning(s)"}));
    // Each error once, named by the listing line of its statement.
    EXPECT_EQ(DiagnosticTexts(results),
              (std::vector<std::string>{"!E /work/out/c.lis(2): first", "!E /work/out/c.lis(2): second",
                                        "2 error(s) 0 warning(s)"}));
}

// Compiler output names each error by the listing line of its statement, which only the whole
// assembler knows: its pass 1 and pass 2 are scripted here.
struct ScriptedStatement {
    const char* source;
    const char* listed;
    // The value -1 goes with lines that have no address to list.
    int32_t address = -1;
    // Null means that the pass reports nothing for this statement.
    const char* pass1Error = nullptr;
    const char* pass2Error = nullptr;
};

// Replaces the assembler's steps by a table. Preprocess adds one line for each statement, so a
// line index is also an index into the table, and both passes rely on that. The table has to be
// filled before Build.
class ListingSteps : public KyvRunSteps {
public:
    using KyvRunSteps::KyvRunSteps;

    std::vector<ScriptedStatement> statements;

    // Ignores the source it is given and takes the lines from the table. Each line gets the file
    // name and a number that counts from 1.
    void Preprocess(AsmSourcefile&, const std::string& fileName) override {
        int32_t number = 0;
        for (const ScriptedStatement& s : statements)
            Assembler().Parts().data.lines.AddLine(s.source).SetFile(fileName, ++number);
    }
    int Pass1Line(int32_t index) override {
        // Comes before the report, so that the error is attributed to the file this line belongs
        // to.
        FollowFile(index);
        const ScriptedStatement& s = statements[static_cast<size_t>(index)];
        if (s.pass1Error)
            Assembler().Parts().reporter->ReportError(KyvSourceLocation{index}, s.pass1Error);
        return 0;
    }
    void Pass2Line(int32_t index) override {
        KyvAssemblerParts& a = Assembler().Parts();
        FollowFile(index);
        // The module is opened once, on the first line and before anything is listed.
        if (index == 0)
            a.listing->OpenModule(KyvSourceLocation{index}, a.data.lines[0].FileName());
        const ScriptedStatement& s = statements[static_cast<size_t>(index)];
        // Reported before the line is listed, so that the message can be attached to the listing
        // line written next.
        if (s.pass2Error)
            a.reporter->ReportError(KyvSourceLocation{index}, s.pass2Error);
        a.listing->ListLine(KyvSourceLocation{index}, s.listed, s.address);
    }

private:
    // As the passes do: a line that names its file is read in that file from then on.
    void FollowFile(int32_t index) {
        // A line with an empty name belongs to the file of the lines before it, so the current
        // name is then left as it is.
        KyvAssemblerParts& a = Assembler().Parts();
        const std::string& name = a.data.lines[static_cast<size_t>(index)].FileName();
        if (!name.empty())
            a.data.position.currentFileName = name;
    }
};

TEST(Asm16Reporters, CompilerOutputNamesListingLines) {
    AsmBench bench;
    std::unique_ptr<CAsm16> a = bench.MakePlain("prog.asm");
    a->options.compilerOutput = true;
    ListingSteps& steps = Install<ListingSteps>(*a);
    steps.statements = {
        {"; c", "\t\t; c"},
        {"\tbad", "00000\t0000 \tbad", 0, "first", "second"},
        {"\tEND", "\t\t\tEND"},
    };
    // Stays empty, because the installed steps bring their own lines.
    AsmSourcefile source;
    a->Build(source);
    const KyvAssembly results = ResultsOf(*a);
    // The error of pass 1 is known long before any line is listed, but it still appears beside the
    // one of pass 2 under the statement that both belong to.
    EXPECT_EQ(results.listing, (std::vector<std::string>{"Kyv", "\t\t; c", "00000\t0000 \tbad\t; ERROR: first", "first",
                                                         "second", "\t\t\tEND", "!2 error(s) 0 warning(s)"}));
    EXPECT_EQ(DiagnosticTexts(results),
              (std::vector<std::string>{"!E /work/out/prog.lis(3): first", "!E /work/out/prog.lis(3): second",
                                        "2 error(s) 0 warning(s)"}));
}

TEST(Asm16Reporters, ReportBeforeAnyLineNamesTheSource) {
    AsmBench bench;
    auto a = bench.Make("n.asm");
    KyvDiagnostics& reporter = *a->Parts().reporter;
    reporter.ReportError(KyvSourceLocation{}, "early", false);
    reporter.ReportMessage(KyvSourceLocation{}, "early warning", 1);
    // Stops the test if a message was not kept, since the next lines index into the list.
    ASSERT_EQ(reporter.Lines().Count(), 2u);
    EXPECT_EQ(reporter.Lines()[0], "!E /work/src/n.asm(1): early");
    EXPECT_EQ(reporter.Lines()[1], "!W1 /work/src/n.asm(1): early warning");
}

} // namespace
} // namespace qor::test
