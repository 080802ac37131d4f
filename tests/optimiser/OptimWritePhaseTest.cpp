// The steps at the end of every function's write phase: unreachable code and empty statements,
// the emulation of the extended instructions, the trace call check and the jump range fixing.
// Each case runs the step alone over a small function and passes the test bench: the output
// assembles and (where the interpreter can run it) behaves like the input.
#include "asm/kyv/passes/CTraceMarker.h"
#include "common/LineListFiles.h"
#include "optimiser/PassRegistry.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {
namespace {

using P = PassId;
using Lines = std::vector<std::string>;

// count one-word lines that no step touches.
Lines Filler(int count) {
    // Since each line is one word, jump distances can be counted in lines. SJMP L9 is itself one
    // word, so Filler(127) puts L9 128 words after it, the last distance that stays short, and
    // Filler(128) makes it 129, which needs LJMP. Backwards the limit is one less: 127 words stay
    // and 128 widen. The count must not be negative, as the cast would turn it into a huge size.
    return Lines(static_cast<size_t>(count), "ADI R1,1");
}

// Copies the parts one after the other, so a case can put a long filler between the few lines that
// matter and still read as one body.
Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One function body before and after the named steps. The expected body starts with the label _f,
// which the input body leaves out. The table fills the fields by position, so their order matters:
// a trailing "false, true" after the reports means emulateLxs without cxxx, and a new flag belongs
// at the end.
struct WriteStepCase {
    const char* name;
    std::vector<P> steps;
    Lines before;
    Lines after;
    // Texts the reports must hold (none at all when empty).
    Lines reports;
    // Also picks the chip the output is assembled for, QORC220 instead of QORA420. The same far
    // JNZ becomes one JNE there, but an inverse jump over LJMP without it.
    bool cxxx = false;
    bool emulateLxs = false;
    // Switches on the trace call check and also limits the soundness test to a comparison of
    // behaviour, without the assembler.
    bool trace = false;
    // The function never returns: the interpreter cannot compare its runs.
    bool endless = false;
};

// Has to be defined before the table below, which copies it while it is being initialised. Objects
// in one source file are constructed from top to bottom, so a table placed above would read a
// string that does not exist yet.
const std::string Marker(CTraceMarker);

// clang-format off
const WriteStepCase WriteStepCases[] = {
    // Jump ranges.
    {"SJMP 128 words before its label stays", {P::JumpRanges},
     Join({{"SJMP L9"}, Filler(127), {"L9", "XRET"}}),
     Join({{"_f", "SJMP L9"}, Filler(127), {"L9", "XRET"}}), {}},
    {"SJMP 129 words before its label becomes LJMP", {P::JumpRanges},
     Join({{"SJMP L9"}, Filler(128), {"L9", "XRET"}}),
     Join({{"_f", "LJMP L9"}, Filler(128), {"L9", "XRET"}}), {}},
    {"backward SJMP 127 words before stays", {P::JumpRanges},
     Join({{"SJMP L2", "L1", "SJMP L4"}, Filler(126), {"L2", "SJMP L1", "L4", "XRET"}}),
     Join({{"_f", "SJMP L2", "L1", "SJMP L4"}, Filler(126), {"L2", "SJMP L1", "L4", "XRET"}}), {}},
    {"backward SJMP 128 words before widens", {P::JumpRanges},
     Join({{"SJMP L2", "L1", "SJMP L4"}, Filler(127), {"L2", "SJMP L1", "L4", "XRET"}}),
     Join({{"_f", "LJMP L2", "L1", "LJMP L4"}, Filler(127), {"L2", "LJMP L1", "L4", "XRET"}}), {}},
    {"far JNZ: inverse condition over a long jump", {P::JumpRanges},
     Join({{"CPI R0,5", "JNZ L9"}, Filler(128), {"LI R0,1", "L9", "XRET"}}),
     Join({{"_f", "CPI R0,5", "JZ $+3", "LJMP L9"}, Filler(128), {"LI R0,1", "L9", "XRET"}}), {}},
    {"far JNZ on a Cxxx chip: JNE", {P::JumpRanges},
     Join({{"CPI R0,5", "JNZ L9"}, Filler(128), {"LI R0,1", "L9", "XRET"}}),
     Join({{"_f", "CPI R0,5", "JNE L9"}, Filler(128), {"LI R0,1", "L9", "XRET"}}), {}, true},
    {"far JC before a near SJMP: JNC near, LJMP far", {P::JumpRanges},
     Join({{"CPI R0,5", "JC L9", "SJMP L2", "LI R0,3", "L2"}, Filler(128), {"LI R0,1", "L9", "XRET"}}),
     Join({{"_f", "CPI R0,5", "JNC L2", "LJMP L9", "LI R0,3", "L2"}, Filler(128), {"LI R0,1", "L9", "XRET"}}), {}},
    {"far JC and JZ to one label share the long jump", {P::JumpRanges},
     Join({{"CPI R0,5", "JC L9", "JZ L9"}, Filler(128), {"LI R0,1", "L9", "XRET"}}),
     Join({{"_f", "CPI R0,5", "JNC $+3", "LJMP L9", "JZ $-2"}, Filler(128), {"LI R0,1", "L9", "XRET"}}), {}},
    {"far JRZ keeps its register", {P::JumpRanges},
     Join({{"JRZ R0,L9"}, Filler(128), {"LI R0,1", "L9", "XRET"}}),
     Join({{"_f", "JRNZ R0,$+3", "LJMP L9"}, Filler(128), {"LI R0,1", "L9", "XRET"}}), {}},
    {"a widened jump pushes an SJMP out of reach in a second round", {P::JumpRanges},
     Join({{"SJMP L8", "CPI R0,5", "JNZ L9"}, Filler(124), {"L8"}, Filler(5), {"LI R0,1", "L9", "XRET"}}),
     Join({{"_f", "LJMP L8", "CPI R0,5", "JZ $+3", "LJMP L9"}, Filler(124), {"L8"}, Filler(5),
           {"LI R0,1", "L9", "XRET"}}), {}},
    {"far DJNZ counts down and loops through a long jump", {P::JumpRanges},
     Join({{"LI R2,3", "L1"}, Filler(128), {"DJNZ R2,L1", "XRET"}}),
     Join({{"_f", "LI R2,3", "L1"}, Filler(128), {"DJNZ R2,$+2", "SJMP $+3", "LJMP L1", "XRET"}}), {}},
    // Unreachable code and empty statements.
    {"JZ to an SJMP goes to the nearer end of the chain", {P::UnreachableCode},
     {"SJMP L1", "L7", "SJMP L9", "L1", "CPI R0,1", "JZ L7", "LI R0,2", "L9", "XRET"},
     {"_f", "SJMP L1", "L7", "SJMP L9", "L1", "CPI R0,1", "JZ L9", "LI R0,2", "L9", "XRET"}, {}},
    {"a farther end keeps the short jump's target", {P::UnreachableCode},
     {"CPI R0,1", "JZ L7", "LI R0,2", "L7", "SJMP L9", "LI R0,3", "L9", "XRET"},
     {"_f", "CPI R0,1", "JZ L7", "LI R0,2", "L7", "L9", "XRET"},
     {"Useless or unreachable code removed"}},
    {"JNZ to the next line is an empty statement", {P::UnreachableCode},
     {"CPI R0,1", "JNZ L3", "L3", "LI R0,2", "XRET"},
     {"_f", "CPI R0,1", "L3", "LI R0,2", "XRET"}, {"Empty statement found, is this the intent?"}},
    {"SJMP to the next line goes silently", {P::UnreachableCode},
     {"LI R0,1", "SJMP L3", "L3", "XRET"},
     {"_f", "LI R0,1", "L3", "XRET"}, {}},
    {"code after SJMP up to its own label goes with the SJMP", {P::UnreachableCode},
     {"LI R0,1", "SJMP L5", "LI R1,1", "L5", "XRET"},
     {"_f", "LI R0,1", "L5", "XRET"}, {"Useless or unreachable code removed"}},
    {"a removed XRET: the function never returns", {P::UnreachableCode},
     {"LI R0,0", "L5", "ADI R0,1", "SJMP L5", "LI R1,1", "XRET"},
     {"_f", "LI R0,0", "L5", "ADI R0,1", "SJMP L5"},
     {"Useless or unreachable code removed [function never returns]"}, false, false, false, true},
    {"a label only DJNZ uses keeps the loop body after an SJMP", {P::UnreachableCode},
     {"LI R2,3", "LI R0,0", "SJMP L2", "L1", "ADI R0,1", "L2", "DJNZ R2,L1", "XRET"},
     {"_f", "LI R2,3", "LI R0,0", "SJMP L2", "L1", "ADI R0,1", "L2", "DJNZ R2,L1", "XRET"}, {}},
    {"DJNZ to the next line still counts down", {P::UnreachableCode},
     {"LI R2,3", "DJNZ R2,L1", "L1", "LW R0,R2", "XRET"},
     {"_f", "LI R2,3", "DJNZ R2,L1", "L1", "LW R0,R2", "XRET"}, {}},
    {"code a $ jump lands on stays", {P::UnreachableCode},
     {"CPI R0,1", "JZ $+2", "SJMP L5", "LI R0,7", "L5", "XRET"},
     {"_f", "CPI R0,1", "JZ $+2", "SJMP L5", "LI R0,7", "L5", "XRET"}, {}},
    // Emulation of the extended instructions.
    {"XCALL through __XCALL with the callee as a data word", {P::EmulateExtended},
     {"XCALL _g", "XCALL _g", "XRET"},
     {"_f", "LCALL __XCALL", "DW _g", "LCALL __XCALL", "DW _g", "LI R7,1", "LJMP __XRET"}, {}, false, true},
    {"XRET n through __XRET", {P::EmulateExtended},
     {"XPUSHI 4", "XPUSHI 5", "XPUSHI 6", "XRET 3"},
     {"_f", "XPUSHI 4", "XPUSHI 5", "XPUSHI 6", "LI R7,3+1", "LJMP __XRET"}, {}, false, true},
    {"SXSP 0, 1 and 2 words", {P::EmulateExtended},
     {"SXSP 0", "SXSP 1", "SXSP 2", "LI R0,1", "XRET"},
     {"_f", "DECW XSPL", "DECW XSPL", "DECW XSPL", "LI R0,1", "LI R7,1", "LJMP __XRET"}, {}, false, true},
    {"SXSP 5 through R0, which is kept while it is needed", {P::EmulateExtended},
     {"LI R0,9", "SXSP 5", "XRET"},
     {"_f", "LI R0,9", "PUSH R0", "LW R0,XSPL", "SBI R0,5", "STW R0,XSPL", "POP R0", "LI R7,1", "LJMP __XRET"}, {},
     false, true},
    {"SXSP 5 with R0 dead afterwards", {P::EmulateExtended},
     {"SXSP 5", "LI R0,9", "XRET"},
     {"_f", "LW R0,XSPL", "SBI R0,5", "STW R0,XSPL", "LI R0,9", "LI R7,1", "LJMP __XRET"}, {}, false, true},
    {"UMUL through __UMUL", {P::EmulateExtended},
     {"UMUL R0", "UMUL R3", "XRET"},
     {"_f", "LCALL __UMUL", "PUSH R0", "LW R0,R3", "LCALL __UMUL", "POP R0", "LI R7,1", "LJMP __XRET"}, {}, false,
     true},
    // Trace calls.
    {"a preloaded R7 gets only the marker", {P::TraceCalls},
     {"LI R7,-1", "LI R2,3", "LCALL ___trace_entryC$R7R2$R1R3", "XRET"},
     {"_f", "LI R7,-1", "LI R2,3", "LI R7,-1", Marker, "LCALL ___trace_entryC$R7R2$R1R3", "XRET"}, {}, false, false,
     true},
    {"R7 preloaded and the call marked", {P::TraceCalls},
     {"LI R2,3", "LI R7,-1", "LCALL ___trace_entryS$R7R5R4$R0R1R2R3R4R5R6", "XRET"},
     {"_f", "LI R2,3", "LI R7,-1", Marker, "LCALL ___trace_entryS$R7R5R4$R0R1R2R3R4R5R6", "XRET"}, {}, false, false,
     true},
    {"a trace callee of another contract", {P::TraceCalls},
     {"LCALL ___trace_entryS$R7R5R4$R0R1R2", "XRET"},
     {"_f", "LCALL ___trace_entryS$R7R5R4$R0R1R2", "XRET"},
     {"Invalid trace call, expected: ___trace_entryS$R7R5R4$R0R1R2R3R4R5R6, found: ___trace_entryS$R7R5R4$R0R1R2"},
     false, false, true},
    {"the old library's call form ends the check", {P::TraceCalls},
     {"XCALL ___trace_entryC", "LCALL ___trace_entryC$R7R2$R1R3", "XRET"},
     {"_f", "XCALL ___trace_entryC", "LCALL ___trace_entryC$R7R2$R1R3", "XRET"},
     {"libtrace.a is not up to date [no LCALL method found]"}, false, false, true},
    {"no trace: nothing checked", {P::TraceCalls},
     {"XCALL ___trace_entryC", "LCALL ___trace_entryC$R7R2$R1R3", "XRET"},
     {"_f", "XCALL ___trace_entryC", "LCALL ___trace_entryC$R7R2$R1R3", "XRET"}, {}},
};
// clang-format on

TEST(OptimWritePhase, StepsRewriteAsExpectedAndAreSound) {
    // The $ offsets in the expected bodies count words from the jump itself. JZ $+3 skips its own
    // word and the two of LJMP, and JZ $-2 goes back to an LJMP just before it. Widening a JNZ
    // this way turns one word into three, so a label behind it moves two words further away, and
    // an SJMP across it that was just in reach may need a second round.
    for (const WriteStepCase& c : WriteStepCases) {
        SCOPED_TRACE(c.name);
        // _g is declared for every case because the emulation cases call it; the others do not use
        // it.
        const Lines input = CompilerText(c.before, {"\tEXTRN\t_g"});
        const PassRun run =
            // Level 4: the level that switches every write-phase step on.
            RunSteps(input,
                     {.level = 4, .emulateLxs = c.emulateLxs, .cxxx = c.cxxx, .trace = c.trace, .steps = c.steps});
        // Both sides are joined into one text, so a failure prints the whole bodies and not only
        // the first line that differs.
        EXPECT_EQ(Joined(run.body), Joined(c.after));
        // An empty list is a strict claim that the step reports nothing. A list with texts is
        // looser: each one has to be found, but further reports do not fail the case.
        if (c.reports.empty()) {
            EXPECT_EQ(run.diagnostics, Lines());
        }
        for (const std::string& report : c.reports)
            EXPECT_TRUE(Contains(run.diagnostics, report)) << Joined(run.diagnostics);
        // A marked trace call needs its C source to assemble; the cross-module test below has one.
        if (c.trace)
            EXPECT_EQ(CompareBehaviour(input, run.output).differences, Lines());
        else if (c.endless)
            EXPECT_EQ(AssemblerMessages(ScratchFolder("endless"), "endless.s", run.output), Lines());
        else
            ExpectSound("writephase", input, run.output, {.chip = c.cxxx ? "QORC220" : "QORA420"});
    }
}

// The data word of an emulated XCALL is an LW record that no later step composes again.
TEST(OptimWritePhase, TheCalleeWordSurvivesTheWholeWritePhase) {
    // The filler puts L8 131 words behind the SJMP and L9 further still, so the range fixing has
    // jumps to widen in the same function as the emulated call. That makes later steps walk over
    // the data word.
    const Lines body =
        Join({{"XCALL _g", "CPI R0,1", "JZ L9", "SJMP L8"}, Filler(130), {"L8", "LI R0,2", "L9", "XRET"}});
    const Lines input = CompilerText(body, {"\tEXTRN\t_g"});
    // No step is picked, so the level decides what runs, here with emulation and tracing both on.
    const PassRun run = RunSteps(input, {.level = 4, .emulateLxs = true, .trace = true, .steps = {}});
    // The whole line is compared, tabs included, so a callee word that was merged with a neighbour
    // or given another form is not found.
    EXPECT_NE(std::ranges::find(run.output, "\tDW\t_g"), run.output.end()) << Joined(run.output);
    // The data word has no registers of its own. If a step composed its record anew as a real LW,
    // the operands would show up as R0,R0 in place of the callee's name.
    EXPECT_FALSE(Contains(run.output, "R0,R0")) << Joined(run.output);
    ExpectSound("calleeword", input, run.output);
}

// qoroptim --emulate-lxs: every XCALL through __XCALL, one declaration of it, and SXSP keeping a
// live R0.
TEST(OptimWritePhase, QoroptimEmulatesTheExtendedInstructions) {
    const std::string folder = ScratchFolder();
    // copy_file without options throws when the target exists, so this relies on the scratch
    // folder holding no emulate.s from an earlier run.
    std::filesystem::copy_file(FixturePath("write/emulate.s"), folder + "emulate.s");
    ProgramRequest request;
    request.workingFolder = folder;
    request.argv = {QOROPTIM_PROGRAM, "--emulate-lxs", "emulate.s", "-o", "out.s"};
    const ProgramResult run = RunProgram(request);
    // A bad exit status does not end the test, so the error text is printed first; if no output
    // was written, the ASSERT on reading it stops the test.
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    Lines written;
    ASSERT_TRUE(ReadTextFileLines(folder + "out.s", written));
    Lines expected;
    ASSERT_TRUE(ReadTextFileLines(FixturePath("write/emulate.expected.s"), expected));
    EXPECT_EQ(Joined(written), Joined(expected));
    // The emulated calls share one external. The text comparison covers this too, but the count
    // still guards it if the expected file is ever regenerated.
    EXPECT_EQ(std::ranges::count(written, "\tEXTRN\t__XCALL"), 1);
    Lines input;
    ASSERT_TRUE(ReadTextFileLines(FixturePath("write/emulate.s"), input));
    // Matching the expected text does not prove that the text is right, so the output is also
    // assembled and run against the fixture it came from.
    ExpectSound("emulate", input, written);
}

// qoroptim --trace marks a trace call for the assembler, which expands it at the marker into the
// trace record of the C line that the marker's ".dbline" names.
TEST(OptimWritePhase, TheAssemblerExpandsTheMarkedTraceCall) {
    const std::string folder = ScratchFolder();
    // The TRACE call has to stay on the third line of this source, because the .dbline 3 in the
    // assembler text below points at it. Adding a line above it means changing that number and the
    // expected listing text.
    WriteFileBytes(folder + "tr.c", "int f(int v)\n{\n    TRACE(\"v=%d, ok\", v);\n    return v;\n}\n");
    // R7 is not loaded before the trace call, so the step has to add that load itself. The .dbfile
    // line carries the full path because the output is assembled in another scratch folder, from
    // where a bare tr.c would not lead to the source.
    const Lines input = {"\tPUBLIC\t_f",
                         "\tEXTRN\t___trace_entryC$R7R2$R1R3",
                         "\t.area\ttext",
                         "\t.dbfile\t" + folder + "tr.c",
                         "\t.dbfunc e f _f fI",
                         "_f",
                         "\t.dbline\t3",
                         "\tLW\tR2,R0",
                         "\tLCALL\t___trace_entryC$R7R2$R1R3",
                         "\t.dbline\t4",
                         "\tXRET",
                         "\t.dbend"};
    WriteTextFileLines(input, folder + "tr.s", false);
    ProgramRequest request;
    request.workingFolder = folder;
    request.argv = {QOROPTIM_PROGRAM, "--trace", "tr.s", "-o", "out.s"};
    const ProgramResult run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    Lines written;
    ASSERT_TRUE(ReadTextFileLines(folder + "out.s", written));
    const auto marker = std::ranges::find(written, Marker);
    // Must end the test on failure, since the iterator is dereferenced and moved in both
    // directions below.
    ASSERT_NE(marker, written.end()) << Joined(written);
    // The cast is needed because char may be signed: 0xA3 would then be a negative number and
    // never equal the int 0xA3.
    EXPECT_EQ(static_cast<unsigned char>((*marker)[0]), 0xA3);
    EXPECT_EQ(static_cast<unsigned char>(marker->back()), 0xA3);
    // The order counts: R7 is loaded first, and the marker stands directly before the call. The
    // step before it always exists, as the function's own lines come ahead of the marker.
    EXPECT_EQ(*(marker - 1), "\tLI\tR7,-1");
    EXPECT_EQ(*(marker + 1), "\tLCALL\t___trace_entryC$R7R2$R1R3");

    // The folder is kept in a variable because the listing that the assembler leaves there is read
    // back afterwards.
    const std::string scratch = ScratchFolder("traced");
    EXPECT_EQ(AssemblerMessages(scratch, "out.s", written, "QORA420", true), Lines());
    Lines listing;
    ASSERT_TRUE(ReadTextFileLines(scratch + "out.lis", listing));
    // Empty assembler messages are not taken as proof that the expansion worked, so the listing is
    // searched for the failure text as well.
    EXPECT_FALSE(Contains(listing, "ERRTRACE")) << Joined(listing);
    // The expected piece holds the line number 3, the argument v and the format text of the TRACE
    // call. It is found only if the assembler opened the C source and took the line that the
    // marker's .dbline names.
    EXPECT_TRUE(Contains(listing, "_203_20v_20_27v_3D_25d_2C_20ok_27")) << Joined(listing);
}

} // namespace
} // namespace qor::test
