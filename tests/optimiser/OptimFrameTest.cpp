// Frame analysis, call resolution and the write phase's lowering: small bodies before and after
// the steps, the model dumps of the frame-window fixtures, call methods through the program's
// symbol table, and functions nobody calls removed only once the whole program is known. Every
// result that the Kyv assembler takes must assemble clean and behave like its input.
#include "buildsys/BuildLog.h"
#include "common/LineListFiles.h"
#include "optimiser/COptim.h"
#include "optimiser/CProjectOptim.h"
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <string>
#include <vector>

namespace qor::test {
namespace {

using P = PassId;

struct StepCase {
    const char* name;
    std::vector<P> steps;
    std::vector<std::string> before;
    std::vector<std::string> after;
    // Reports that must be there (and, when empty, no report at all).
    std::vector<std::string> reports;
    bool cxxx = false;
    // The step renames the routines called: the runs differ in the names only.
    bool renamesCalls = false;
};

// The routines the bodies call, declared as the compiler declares them.
const std::vector<std::string> FrameExternals = {"\tEXTRN\t__SCMPLT",
                                                 "\tEXTRN\t_g",
                                                 "\tEXTRN\t__cptr32_type_int",
                                                 "\tEXTRN\t__CPTR32UNSAFE_type_x",
                                                 "\tEXTRN\t__getFarPtr_type_long",
                                                 "\tEXTRN\t__setFarPtr_tyq",
                                                 "\tEXTRN\t__getFarPtrC_t1",
                                                 "\tEXTRN\t__rdxtmem"};

// clang-format off
const StepCase StepCases[] = {
    {"small negative add becomes SBI", {P::LowerPseudo},
     {"LI R0,9", "ADI R0,-3", "ADI R0,-255", "XRET"},
     {"_f", "LI R0,9", "SBI R0,3", "SBI R0,255", "XRET"}, {}},
    {"ADI -256 stays", {P::LowerPseudo},
     {"LI R0,900", "ADI R0,-256", "XRET"},
     {"_f", "LI R0,900", "ADI R0,-256", "XRET"}, {}},
    {"frame address split into LW and a subtraction", {P::LowerPseudo},
     {"$LWBPADI R4,-6", "$LWBPADI R5,0", "LW R0,R4", "XRET"},
     {"_f", "LW R4,BP", "SBI R4,6", "LW R5,BP", "LW R0,R4", "XRET"}, {}},
    {"unused PUSH R4/POP R4 removed", {P::AnalyseFrame},
     {"PUSH R4", "LI R5,1", "LW R0,R5", "POP R4", "XRET"},
     {"_f", "LI R5,1", "LW R0,R5", "XRET"}, {}},
    {"a routine call between keeps the pair", {P::AnalyseFrame},
     {"PUSH R4", "LI R5,1", "LCALL __SCMPLT", "LW R0,R5", "POP R4", "XRET"},
     {"_f", "PUSH R4", "LI R5,1", "LCALL __SCMPLT", "LW R0,R5", "POP R4", "XRET"}, {}},
    {"a write of R4 between keeps the pair", {P::AnalyseFrame},
     {"PUSH R4", "LI R4,1", "LW R0,R4", "POP R4", "XRET"},
     {"_f", "PUSH R4", "LI R4,1", "LW R0,R4", "POP R4", "XRET"}, {}},
    {"a jump between keeps the pair", {P::AnalyseFrame},
     {"PUSH R4", "LI R0,1", "JZ XL1", "LI R0,2", "XL1", "POP R4", "XRET"},
     {"_f", "PUSH R4", "LI R0,1", "JZ XL1", "LI R0,2", "XL1", "POP R4", "XRET"}, {}},
    {"a pair across a region start stays", {P::AnalyseFrame},
     {"PUSH R4", "LI R0,1", "L4", "POP R4", "XRET"},
     {"_f", "PUSH R4", "LI R0,1", "L4", "POP R4", "XRET"}, {}},
    {"R4 read before the push in its region keeps the pair", {P::AnalyseFrame},
     {"LW R5,R4", "PUSH R4", "LI R5,1", "LW R0,R5", "POP R4", "XRET"},
     {"_f", "LW R5,R4", "PUSH R4", "LI R5,1", "LW R0,R5", "POP R4", "XRET"}, {}},
    {"R4 read in the region before leaves the pair idle", {P::AnalyseFrame},
     {"LW R5,R4", "L4", "PUSH R4", "LI R5,1", "LW R0,R5", "POP R4", "XRET"},
     {"_f", "LW R5,R4", "L4", "LI R5,1", "LW R0,R5", "XRET"}, {}},
    {"R4 read between two pairs keeps only the second", {P::AnalyseFrame},
     {"PUSH R4", "LI R5,1", "POP R4", "LW R5,R4", "PUSH R4", "LI R0,2", "POP R4", "XRET"},
     {"_f", "LI R5,1", "LW R5,R4", "PUSH R4", "LI R0,2", "POP R4", "XRET"}, {}},
    {"unreferenced local reported, written, pushed and parameters not",
     {P::AnalyseFrame},
     {"; int tmp -> BP-8", "; int w -> BP-6", "; int p -> BP-4", "; int x -> BP-2", "; int arg -> BP+2",
      "LI R4,1", "STXS R4,BP-6", "LW R4,BP", "ADI R4,-4", "XPUSH R4", "XCALL _g", "XPOP R4",
      "LW R1,BP", "ADI R1,-2", "LX R0,DP0+R1", "XRET"},
     {"_f", "LI R4,1", "STXS R4,BP-6", "LW R4,BP", "ADI R4,-4", "XPUSH R4", "XCALL _g", "XPOP R4",
      "LW R1,BP", "ADI R1,-2", "LX R0,DP0+R1", "XRET"},
     {"'tmp': Unreferenced local variable"}},
    // The compiler may declare its locals from BP-1 downward: each access still finds its variable,
    // the second word of a long too.
    {"locals declared from BP-1 downward are found", {P::AnalyseFrame},
     {"; int x -> BP-1", "; long l -> BP-3", "; int y -> BP-4", "; int arg -> BP+2", "LXS R4,BP-1", "STXS R4,BP-2",
      "LXS R0,BP-4", "XRET"},
     {"_f", "LXS R4,BP-1", "STXS R4,BP-2", "LXS R0,BP-4", "XRET"}, {}},
    {"an unreferenced local declared downward is reported", {P::AnalyseFrame},
     {"; int x -> BP-1", "; int y -> BP-2", "; int z -> BP-3", "LXS R4,BP-1", "LXS R0,BP-3", "XRET"},
     {"_f", "LXS R4,BP-1", "LXS R0,BP-3", "XRET"}, {"'y': Unreferenced local variable"}},
    // The far-pointer intrinsics (__cptr32...) and __rdxtmem are expanded in place: the
    // intrinsics' own cases show them.
    {"far-pointer helpers take the library's names", {P::FarPointers},
     {"XCALL __getFarPtr_type_long", "XCALL __setFarPtr_tyq", "XCALL __getFarPtrC_t1", "XRET"},
     {"_f", "XCALL __getFarPtr", "XCALL __setFarPtr", "XCALL __getFarPtrC", "XRET"}, {}, false, true},
    {"Cxxx: external memory routines of the chip family", {P::FarPointers},
     {"XCALL __rdxtmem", "XCALL __wrxtmem", "XCALL __rdxtmem2", "XRET"},
     {"_f", "XCALL __rdxtmem_Cxxx", "XCALL __wrxtmem_Cxxx", "XCALL __rdxtmem2", "XRET"}, {}, true},
    {"Cxxx: long accesses in the assembler's form", {P::LongAccess},
     {"LXL R4,DP0+R1", "STXL R4,DP1+R2", "XRET"},
     {"_f", "LXA R4,DP0,R1", "STXA R4,DP1,R2", "XRET"}, {}, true},
};
// clang-format on

TEST(OptimFrame, StepsRewriteAsExpected) {
    for (const StepCase& c : StepCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> input = CompilerText(c.before, FrameExternals);
        const PassRun run = RunSteps(input, {.cxxx = c.cxxx, .steps = c.steps});
        EXPECT_EQ(Joined(run.body), Joined(c.after));
        if (c.reports.empty()) {
            EXPECT_EQ(run.diagnostics, std::vector<std::string>());
        }
        for (const std::string& report : c.reports)
            EXPECT_TRUE(Contains(run.diagnostics, report)) << Joined(run.diagnostics);
        EXPECT_LE(run.diagnostics.size(), c.reports.size()) << Joined(run.diagnostics);
        // The Kyv assembler of the test bench is not a Cxxx one.
        if (c.cxxx)
            continue;
        if (c.renamesCalls)
            EXPECT_EQ(AssemblerMessages(ScratchFolder("frame"), "frame.s", run.output), std::vector<std::string>());
        else
            ExpectSound("frame", input, run.output);
    }
}

// The window base: offsets inside 1..15 keep 0, a spread below 16 words starts at its lowest
// offset, and a wider one takes the 16 words with most accesses; a pair over R2 in a region
// leaves that region to the frame pointer.
TEST(OptimFrame, QoroptimDumpsTheFrameWindows) {
    for (const auto& [input, expected, cxxx] :
         {std::tuple{"windows.s", "windows.expected.dump", false}, std::tuple{"pair.s", "pair.expected.dump", true}}) {
        SCOPED_TRACE(input);
        ProgramRequest request;
        request.workingFolder = FixturePath("frame");
        request.argv = {QOROPTIM_PROGRAM, "--dump-model", input};
        if (cxxx)
            request.argv.insert(request.argv.begin() + 1, "--cxxx");
        const ProgramResult run = RunProgram(request);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.output, ReadFileBytes(FixturePath(std::string("frame/") + expected)));
    }
}

// The frame fixtures through the whole optimiser at every level: the idle PUSH R4/POP R4 pair
// goes, the one guarding a routine call stays, and every function behaves as before.
TEST(OptimFrame, FrameFixturesAreSoundAtEveryLevel) {
    for (const char* name : {"windows", "calls", "pushpop"})
        for (int level : {0, 2, 4}) {
            SCOPED_TRACE(std::string(name) + " level " + std::to_string(level));
            std::vector<std::string> input;
            ASSERT_TRUE(ReadTextFileLines(FixturePath(std::string("frame/") + name + ".s"), input));
            const BenchRun run = OptimiseText(std::string(name) + ".s", input, {.level = level});
            ExpectSound(name, input, run.output);
            if (std::string(name) == "pushpop") {
                const auto pushes = std::ranges::count(run.output, std::string("\tPUSH\tR4"));
                EXPECT_EQ(pushes, 1) << Joined(run.output);
            }
        }
}

// A frame offset beyond 16 signed bits is reported as an error (nothing is written), the access
// left as it is; the frame window of the widest spread in range is found at once and sound.
TEST(OptimFrame, FrameOffsetsBeyondSixteenBitsAreReported) {
    const std::string folder = ScratchFolder("range");
    ProgramRequest request;
    request.workingFolder = FixturePath("frame");
    request.argv = {QOROPTIM_PROGRAM, "-o", folder + "range.out.s", "range.s"};
    const ProgramResult run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 1) << run.errors;
    EXPECT_EQ(run.errors, "!E range.c(3): Frame offset out of range [-32768, 32767]: BP-2147483647\n"
                          "!E range.c(3): Frame offset out of range [-32768, 32767]: BP+70000\n"
                          "!E range.c(3): Frame offset out of range [-32768, 32767]: BP+99999999999\n"
                          "Optimizing range.c size= 8 new size= 8 [ 0% ]\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "range.out.s"));

    std::vector<std::string> input;
    ASSERT_TRUE(ReadTextFileLines(FixturePath("frame/spread.s"), input));
    for (int level : {0, 2, 4}) {
        SCOPED_TRACE(level);
        for (bool emulateLxs : {false, true}) {
            const BenchRun spread = OptimiseText("spread.s", input, {.level = level, .emulateLxs = emulateLxs});
            EXPECT_EQ(spread.diagnostics.size(), level == 0 ? 0u : 1u) << Joined(spread.diagnostics);
            ExpectSound("spread", input, spread.output);
        }
    }
}

// A register-interface routine of a library: the call names its register sets and is written as
// an LCALL of that name; the reports are those of the load phase.
TEST(OptimFrame, QoroptimResolvesCallMethodsFromItsLibraries) {
    const std::string folder = ScratchFolder("calls");
    ProgramRequest request;
    request.workingFolder = FixturePath("");
    request.argv = {QOROPTIM_PROGRAM,       "--level",      "2", "--lib", "lib/regcall.a", "-o",
                    folder + "calls.out.s", "frame/calls.s"};
    const ProgramResult run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.errors, ReadFileBytes(FixturePath("frame/calls.expected.diag")));
    std::vector<std::string> output;
    ASSERT_TRUE(ReadTextFileLines(folder + "calls.out.s", output));
    std::vector<std::string> expected;
    ASSERT_TRUE(ReadTextFileLines(FixturePath("frame/calls.expected.s"), expected));
    EXPECT_EQ(Joined(output), Joined(expected));
    // The runs call a routine of another name now: only the assembly is compared.
    EXPECT_EQ(AssemblerMessages(ScratchFolder("calls"), "calls.s", output), std::vector<std::string>());
}

class OptimProgram : public ::testing::Test {
protected:
    void SetUp() override {
        OptimBuildInputs inputs;
        inputs.log = &log;
        inputs.errorFlag = &failed;
        inputs.targetFlags = TargetFlagHasLxs;
        inputs.projectFolder = ScratchFolder("program");
        project.options.level = 3;
        project.PrepareBuild(inputs);
    }

    ManualClock clock;
    BuildLog log{nullptr, BuildListControlId, clock};
    bool failed = false;
    CProjectOptim project;
};

TEST_F(OptimProgram, CallMethodsOfTheSymbolTable) {
    project.AddSymbol("_f$R0R1$R2R3", "lib:regcall.s", {}, true, {});
    project.AddSymbol("_g", "lib:g.s", {}, true, {});
    project.AddSymbol("__g", "lib:g.s", {}, true, {});
    const std::vector<std::string> input = CompilerText({"XCALL _f", "XCALL _g", "XCALL _h", "XRET"});
    // The load phase marks the call; the write phase lowers it.
    PassRun run = RunSteps(input, {.steps = {P::CallMethods}, .symbols = &project});
    EXPECT_EQ(Joined(run.body), Joined({"_f", "$XCALL _f$R0R1$R2R3", "XCALL _g", "XCALL _h", "XRET"}));
    EXPECT_EQ(run.diagnostics, std::vector<std::string>{"!W t.c(1): _g: XCALL method found, check LFUNC name"});
    // The call itself and the collection of the names each count one reference.
    EXPECT_EQ(project.FindSymbol("_f$R0R1$R2R3", false)->referenceCount, 2);
    EXPECT_EQ(project.FindSymbol("_g", false)->referenceCount, 2);
    run = RunSteps(input, {.steps = {P::CallMethods, P::LowerPseudo}, .symbols = &project});
    EXPECT_EQ(Joined(run.body), Joined({"_f", "LCALL _f$R0R1$R2R3", "XCALL _g", "XCALL _h", "XRET"}));
}

// Two C files of one program: a function nobody names loses its code at level 3 once every file
// is in; one named by a DW, by another file or by an object file stays.
TEST_F(OptimProgram, UncalledFunctionsGoOnlyWithTheWholeProgram) {
    const std::vector<std::string> first = {"\tPUBLIC\t_main", "\tPUBLIC\t_dead", "\tPUBLIC\t_tabled",
                                            "\t.area\ttext",   "\t.dbfile\ta.c",  "\t.dbfunc e main _main fI",
                                            "_main",           "\t.dbline\t1",    "\tXCALL\t_used",
                                            "\tXRET",          "\t.dbend",        "\t.dbfunc e dead _dead fI",
                                            "_dead",           "\t.dbline\t5",    "\tLI\tR0,1",
                                            "\tXRET",          "\t.dbend",        "\t.dbfunc e tabled _tabled fI",
                                            "_tabled",         "\t.dbline\t9",    "\tLI\tR0,2",
                                            "\tXRET",          "\t.dbend",        "\t.area\tconst",
                                            "L1\tDW\t_tabled"};
    const std::vector<std::string> second = {"\tPUBLIC\t_used",
                                             "\tPUBLIC\t_objref",
                                             "\t.area\ttext",
                                             "\t.dbfile\tb.c",
                                             "\t.dbfunc e used _used fI",
                                             "_used",
                                             "\t.dbline\t1",
                                             "\tLI\tR0,3",
                                             "\tXRET",
                                             "\t.dbend",
                                             "\t.dbfunc e objref _objref fI",
                                             "_objref",
                                             "\t.dbline\t4",
                                             "\tLI\tR0,4",
                                             "\tXRET",
                                             "\t.dbend"};
    // The runtime start-up calls main; an object file calls _objref.
    project.AddSymbol("_main", {}, "crt.s", true, {});
    project.AddSymbol("_objref", {}, "obj/x.o", false, {});
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole program" : "program not complete");
        COptim a(project.options, false, project, &project, {});
        COptim b(project.options, false, project, &project, {});
        a.LoadAndAnalyse("a.s", "a", first);
        b.LoadAndAnalyse("b.s", "b", second);
        if (whole)
            project.SelectLibraryModules();
        const size_t logged = log.Lines().size();
        std::vector<std::string> outA;
        std::vector<std::string> outB;
        a.OptimizeAndWrite(&first, outA);
        b.OptimizeAndWrite(&second, outB);
        const std::vector<std::string> reports(log.Lines().begin() + static_cast<long>(logged), log.Lines().end());
        EXPECT_EQ(Contains(reports, "Uncalled function _dead removed"), whole) << Joined(reports);
        for (const char* kept : {"_main", "_tabled", "_used", "_objref"})
            EXPECT_FALSE(Contains(reports, std::string("Uncalled function ") + kept)) << kept;
        // The label stays defined; its code is gone.
        const auto at = std::ranges::find(outA, "_dead");
        ASSERT_NE(at, outA.end());
        const auto end = std::find_if(at, outA.end(),
                                      [](const std::string& line) { return line.find(".dbend") != std::string::npos; });
        EXPECT_EQ(std::any_of(at, end, [](const std::string& line) { return line.find("R0,1") != std::string::npos; }),
                  !whole)
            << Joined(outA);
        EXPECT_EQ(AssemblerMessages(ScratchFolder("uncalled"), "a.s", outA), std::vector<std::string>());
    }
}

} // namespace
} // namespace qor::test
