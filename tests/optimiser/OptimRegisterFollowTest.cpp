// The load analysis and the register following: region entry tables through qoroptim (compare
// specialisation, a loop into its own region, a switch reaching one region from many targets),
// small bodies before and after the following, and the cases where an entry table must not
// claim anything. Every result must assemble clean and behave like its input.
#include "common/LineListFiles.h"
#include "tests/optimiser/support/MeaningCheck.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

using P = PassId;

struct FollowCase {
    const char* name;
    std::vector<std::string> before;
    std::vector<std::string> after;
    bool emulateLxs = false;
    // -1: the level's (branch scope at level 2).
    int scope = -1;
};

// clang-format off
const FollowCase FollowCases[] = {
    {"a load of the value in place goes, one of a value elsewhere becomes a move",
     {"LI R4,5", "LI R4,5", "LI R5,5", "ADD R4,R5", "LW R0,R4", "XRET"},
     {"_f", "LI R4,5", "LW R5,R4", "ADI R4,5", "LW R0,R4", "XRET"}},
    {"ADD of a known 255 becomes ADI",
     {"LI R2,255", "ADD R0,R2", "XRET"}, {"_f", "LI R2,255", "ADI R0,255", "XRET"}},
    {"ADD of a known 256 stays",
     {"LI R2,256", "ADD R0,R2", "XRET"}, {"_f", "LI R2,256", "ADD R0,R2", "XRET"}},
    {"ADD of a known negative value stays",
     {"LI R2,-1", "ADD R0,R2", "XRET"}, {"_f", "LI R2,-1", "ADD R0,R2", "XRET"}},
    {"SUB, CMP, AND and OR take the immediate forms",
     {"LI R2,5", "SUB R0,R2", "AND R0,R2", "OR R0,R2", "CMP R0,R2", "XRET"},
     {"_f", "LI R2,5", "ADI R0,-5", "ANI R0,5", "ORI R0,5", "CPI R0,5", "XRET"}},
    {"JRZ on a known 0 becomes SJMP",
     {"LI R2,0", "JRZ R2,L5", "LI R0,1", "L5", "XRET"}, {"_f", "LI R2,0", "SJMP L5", "LI R0,1", "L5", "XRET"}},
    {"JRZ on a known 3 goes",
     {"LI R2,3", "JRZ R2,L5", "LI R0,1", "L5", "XRET"}, {"_f", "LI R2,3", "LI R0,1", "L5", "XRET"}},
    {"JRNZ on a known 0 goes, on a known 2 becomes SJMP",
     {"LI R2,0", "JRNZ R2,L5", "LI R2,2", "JRNZ R2,L5", "LI R0,1", "L5", "XRET"},
     {"_f", "LI R2,0", "LI R2,2", "SJMP L5", "LI R0,1", "L5", "XRET"}},
    {"a shift of a register not needed after its copy shifts the copy, down the chain of copies",
     {"SHL R4,2", "LW R5,R4", "LW R0,R5", "XRET"}, {"_f", "LW R5,R4", "LW R0,R5", "SHL R0,2", "XRET"}},
    {"a shift of a register needed after its copy stays",
     {"SHL R4,2", "LW R5,R4", "ADD R5,R4", "LW R0,R5", "XRET"},
     {"_f", "SHL R4,2", "LW R5,R4", "ADD R5,R4", "LW R0,R5", "XRET"}},
    {"UMUL by 12 as shifts and adds with LXS emulated",
     {"LI R7,12", "UMUL R4", "LW R0,R7", "XRET"},
     {"_f", "LI R7,12", "LW R7,R4", "SHL R7,1", "ADD R7,R4", "SHL R7,2", "LW R0,R7", "XRET"}, true},
    {"UMUL by 3 as shifts and adds with LXS emulated",
     {"LI R7,3", "UMUL R4", "LW R0,R7", "XRET"},
     {"_f", "LI R7,3", "LW R7,R4", "SHL R7,1", "ADD R7,R4", "LW R0,R7", "XRET"}, true},
    {"UMUL by 12 stays without the emulation",
     {"LI R7,12", "UMUL R4", "LW R0,R7", "XRET"}, {"_f", "LI R7,12", "UMUL R4", "LW R0,R7", "XRET"}},
    {"UMUL by 7 and by 8 stay",
     {"LI R7,7", "UMUL R4", "LI R7,8", "UMUL R5", "LW R0,R7", "XRET"},
     {"_f", "LI R7,7", "UMUL R4", "LI R7,8", "UMUL R5", "LW R0,R7", "XRET"}, true},
    {"UMUL by 0 and by 1",
     {"LI R7,0", "UMUL R4", "LW R0,R7", "LI R7,1", "UMUL R5", "ADD R0,R7", "XRET"},
     {"_f", "LI R7,0", "LI R7,0", "LW R0,R7", "LI R7,1", "LW R7,R5", "ADD R0,R7", "XRET"}},
    {"the page already selected: the switch and its bracket go (PUSH one line before)",
     {"LW R4,DP0H", "PUSH DP0", "STW R4,DP0H", "LX R0,DP0+R1", "STX R0,DP0+R2", "POP DP0", "XRET"},
     {"_f", "LW R4,DP0H", "LX R0,DP0+R1", "STX R0,DP0+R2", "XRET"}},
    {"the page already selected: the switch and its bracket go (PUSH two lines before)",
     {"LW R4,DP0H", "PUSH DP0", "LI R5,1", "STW R4,DP0H", "LX R0,DP0+R1", "POP DP0", "XRET"},
     {"_f", "LW R4,DP0H", "LI R5,1", "LX R0,DP0+R1", "XRET"}},
    {"page 0 is read through DP1",
     {"LI R4,0", "PUSH DP0", "STW R4,DP0H", "LX R0,DP0+R1", "STX R0,DP0+R2", "POP DP0", "XRET"},
     {"_f", "LI R4,0", "LX R0,DP1+R1", "STX R0,DP1+R2", "XRET"}},
    {"a bracket at other distances stays",
     {"LW R4,DP0H", "PUSH DP0", "STW R4,DP0H", "LX R0,DP0+R1", "LX R5,DP0+R2", "ADD R0,R5", "POP DP0", "XRET"},
     {"_f", "LW R4,DP0H", "PUSH DP0", "STW R4,DP0H", "LX R0,DP0+R1", "LX R5,DP0+R2", "ADD R0,R5", "POP DP0",
      "XRET"}},
    {"a page read before another page was selected is no longer the page",
     {"LW R4,DP0H", "STW R5,DP0H", "PUSH DP0", "STW R4,DP0H", "LX R0,DP0+R1", "STX R0,DP0+R2", "POP DP0", "XRET"},
     {"_f", "LW R4,DP0H", "STW R5,DP0H", "PUSH DP0", "STW R4,DP0H", "LX R0,DP0+R1", "STX R0,DP0+R2", "POP DP0",
      "XRET"}},
    {"after CPI and JZ the taken region knows the value",
     {"LXS R2,BP+2", "CPI R2,5", "JZ L3", "LI R0,1", "SJMP L4", "L3", "LI R4,5", "LW R0,R4", "L4", "XRET"},
     {"_f", "LXS R2,BP+2", "CPI R2,5", "JZ L3", "LI R0,1", "SJMP L4", "L3", "LW R4,R2", "LW R0,R4", "L4", "XRET"}, false, 1},
    {"the branch scope knows nothing at a region start",
     {"LXS R2,BP+2", "CPI R2,5", "JZ L3", "LI R0,1", "SJMP L4", "L3", "LI R4,5", "LW R0,R4", "L4", "XRET"},
     {"_f", "LXS R2,BP+2", "CPI R2,5", "JZ L3", "LI R0,1", "SJMP L4", "L3", "LI R4,5", "LW R0,R4", "L4", "XRET"}, false, 0},
    {"a loop back to its own region start forgets the entry",
     {"LI R4,0", "LI R5,0", "L5", "LI R5,0", "ADI R4,1", "LI R6,3", "ADD R5,R6", "CPI R4,10", "JNZ L5", "LW R0,R5",
      "XRET"},
     {"_f", "LI R4,0", "LW R5,R4", "L5", "LI R5,0", "ADI R4,1", "LI R6,3", "ADI R5,3", "CPI R4,10", "JNZ L5",
      "LW R0,R5", "XRET"}, false, 1},
    {"a region also reached by a loop further down keeps nothing the loop changes",
     {"LI R4,1", "LI R5,1", "L2", "ADD R4,R5", "LI R5,2", "SJMP L3", "L3", "CPI R4,9", "JNZ L2", "LW R0,R4", "XRET"},
     {"_f", "LI R4,1", "LW R5,R4", "L2", "ADD R4,R5", "LI R5,2", "SJMP L3", "L3", "CPI R4,9", "JNZ L2", "LW R0,R4",
      "XRET"}, false, 1},
    {"a region label loaded as a value is entered from anywhere",
     {"LI R5,7", "LI R1,L4", "RJMP R1", "L4", "LI R5,7", "LW R0,R5", "XRET"},
     {"_f", "LI R5,7", "LI R1,L4", "RJMP R1", "L4", "LI R5,7", "LW R0,R5", "XRET"}, false, 1},
};
// clang-format on

TEST(OptimRegisterFollow, RegionsFollowedAsExpected) {
    for (const FollowCase& c : FollowCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> input = CompilerText(c.before);
        const PassRun run = RunSteps(
            input, {.emulateLxs = c.emulateLxs, .scope = c.scope, .steps = {P::AnalyseLoads, P::RegisterFollow}});
        EXPECT_EQ(Joined(run.body), Joined(c.after));
        EXPECT_EQ(AssemblerMessages(ScratchFolder("follow"), "follow.s", run.output), std::vector<std::string>())
            << Joined(run.output);
        EXPECT_EQ(CompareBehaviour(input, run.output).differences, std::vector<std::string>());
    }
}

// Entry tables per fixture, with both scopes.
TEST(OptimRegisterFollow, QoroptimDumpsTheEntryTables) {
    for (const char* scope : {"0", "1"}) {
        SCOPED_TRACE(std::string("scope ") + scope);
        ProgramRequest request;
        request.workingFolder = FixturePath("loads");
        request.argv = {QOROPTIM_PROGRAM, "--dump-regions", "--scope", scope, "loops.s"};
        const ProgramResult run = RunProgram(request);
        EXPECT_EQ(run.exitStatus, 0) << run.errors;
        EXPECT_EQ(run.output, ReadFileBytes(FixturePath(std::string("loads/loops.scope") + scope + ".expected.dump")));
    }
    ProgramRequest request;
    request.workingFolder = FixturePath("loads");
    request.argv = {QOROPTIM_PROGRAM, "--scope", "2", "loops.s"};
    EXPECT_EQ(RunProgram(request).exitStatus, 2);
}

// The load check: a register a region reads that no path loads on the way in any more, though the
// function as it came in loaded it (a load a pass lost), is reported for R2 and above, where the
// scan from the region meets a call; only when following the whole function (level 3 up), where
// its advice applies. A register the compiler's own code already reads unloaded (an uninitialised
// variable) is no fault of the optimiser's and is never reported: qoroptim at level 4 says nothing
// of the same text.
TEST(OptimRegisterFollow, OnlyLoadsThePassesLostAreReported) {
    const std::string warning = "!W t.c(1): Internal check: used register not loaded, please report and try "
                                "\"optim scope = branch\" in Settings";
    for (const auto& [reg, level, reported] :
         {std::tuple{"R3", 4, true}, std::tuple{"R1", 4, false}, std::tuple{"R3", 2, false}}) {
        SCOPED_TRACE(std::string(reg) + " level " + std::to_string(level));
        const std::string load = std::string("LI ") + reg + ",7";
        const std::vector<std::string> input =
            CompilerText({"LI R0,1", load, "L2", std::string("LW R0,") + reg, "XCALL _g", "XRET"}, {"\tEXTRN\t_g"});
        const std::vector<std::string> lost = LoadCheckAfterLosing(input, level, load);
        EXPECT_EQ(lost, reported ? std::vector<std::string>{warning} : std::vector<std::string>{});
        // The same text without its load, as the compiler wrote it.
        const std::vector<std::string> unloaded =
            CompilerText({"LI R0,1", "L2", std::string("LW R0,") + reg, "XCALL _g", "XRET"}, {"\tEXTRN\t_g"});
        EXPECT_EQ(LoadCheckAfterLosing(unloaded, level, {}), std::vector<std::string>{});
        EXPECT_EQ(RunSteps(unloaded, {.level = level, .steps = {P::AnalyseLoads}}).diagnostics,
                  std::vector<std::string>{});
        const BenchRun optimised = OptimiseText("t.s", unloaded, {.level = level});
        for (const std::string& line : optimised.diagnostics)
            EXPECT_EQ(line.find("please report"), std::string::npos) << line;
    }
}

// Values built from composite values keep their grouping: a-(b+1) is not (a-b)+1, and 2-2 is 0,
// not the 4 that "0+2-0+2" read left to right gives.
TEST(OptimRegisterFollow, ComposedValuesKeepTheirGrouping) {
    const std::vector<std::vector<std::string>> bodies = {
        {"LXS R4,BP+2", "LXS R5,BP+3", "LW R6,R5", "ADI R6,1", "LW R7,R4", "SUB R7,R6", "SUB R4,R5", "ADI R4,1",
         "STXS R7,BP+4", "LW R0,R4", "XRET"},
        {"LI R4,0", "ADI R4,2", "LI R5,0", "ADI R5,2", "SUB R4,R5", "ADD R0,R4", "XRET"},
        {"LXS R4,BP+2", "LW R5,R4", "ANI R5,12", "LW R6,R4", "ANI R6,8", "ADI R6,4", "SUB R5,R6", "LW R0,R5", "XRET"},
    };
    for (const std::vector<std::string>& body : bodies) {
        SCOPED_TRACE(Joined(body));
        const std::vector<std::string> input = CompilerText(body);
        const PassRun run = RunSteps(input, {.steps = {P::AnalyseLoads, P::RegisterFollow}});
        EXPECT_EQ(CompareBehaviour(input, run.output).differences, std::vector<std::string>()) << Joined(run.body);
        for (int level : {2, 4}) {
            const BenchRun optimised = OptimiseText("t.s", input, {.level = level});
            EXPECT_EQ(CompareBehaviour(input, optimised.output).differences, std::vector<std::string>())
                << Joined(optimised.output);
        }
    }
}

// At level 4 (stores by content) a store through a pointer may still reach any static: the value
// read from _a before it is no longer known to be _a's.
TEST(OptimRegisterFollow, AStoreThroughAPointerForgetsWhatItMayReach) {
    const std::vector<std::string> input =
        CompilerText({"SXSP 1", "LI R1,_a", "LX R4,DP0+R1", "LXS R2,BP+2", "STX R5,DP0+R2", "LI R1,_a", "LX R0,DP0+R1",
                      "ADD R0,R4", "XRET"},
                     {"\tEXTRN\t_a"});
    for (int level : {2, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const BenchRun run = OptimiseText("t.s", input, {.level = level});
        MeaningSettings settings;
        settings.seeds = 32;
        // The pointer parameter points into _a (at one of its first eight words).
        settings.pointerParameters["_f"] = {{2, "_a"}};
        EXPECT_EQ(CompareMeaning(input, run.output, settings).differences, std::vector<std::string>())
            << Joined(run.output);
    }
}

TEST(OptimRegisterFollow, LoadsFixtureIsSoundAtEveryLevel) {
    std::vector<std::string> input;
    ASSERT_TRUE(ReadTextFileLines(FixturePath("loads/loops.s"), input));
    for (int level : {2, 3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const BenchRun run = OptimiseText("loops.s", input, {.level = level});
        EXPECT_EQ(AssemblerMessages(ScratchFolder("loops"), "loops.s", run.output), std::vector<std::string>());
        EXPECT_EQ(CompareBehaviour(input, run.output).differences, std::vector<std::string>());
    }
}

} // namespace
} // namespace qor::test
