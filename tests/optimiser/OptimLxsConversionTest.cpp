// LXS/STXS conversion: frame accesses of the regions the load phase picked go through R3. Each
// case loads a small function as the build does (the frame analysis fills the region records),
// runs the conversion with a given threshold and compares the lines in the optimiser's own
// pseudo-instruction form; the written text must still assemble and behave like the input.
#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/LxsConversion.h"
#include "optimiser/OptimBuildLogReports.h"
#include "optimiser/OptimOptions.h"
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qor::test {
namespace {

using Lines = std::vector<std::string>;

// The body after the frame analysis and the conversion; prepare may change the model first.
Lines Converted(const Lines& body, int threshold, const std::function<void(Function&)>& prepare = {}) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    bool failed = false;
    OptimBuildLogReports reports(log, failed);
    OptimOptions options;
    options.level = 4;
    options.projectOptimise = 1;
    options.PrepareForBuild(TargetFlagHasLxs);
    COptim optim(options, false, reports, nullptr, {});
    optim.LoadAndAnalyse("t.s", "t", CompilerText(body));
    Lines result;
    for (const auto& function : optim.functions) {
        optim.current = function.get();
        if (prepare)
            prepare(*function);
        ConvertLxs(*function, optim.facts, optim.services, threshold);
        for (const Line& line : function->lines)
            if (!line.text.empty())
                result.push_back(line.text.starts_with(' ') ? line.text.substr(1) : line.text);
    }
    return result;
}

struct LxsCase {
    const char* name;
    Lines before;
    // Empty: the body stays as it is.
    Lines after;
    int threshold = 1;
};

// Region 0 reads BP-20 (the base), BP-16 and BP-5 (base + 15); region L3 reads BP-20 and writes
// BP-4 (base + 16), which moves the window.
const Lines TwoRegions = {"LXS R0,BP-20", "LXS R1,BP-16", "STXS R0,BP-5", "CPI R1,1",     "JZ L3",
                          "ADD R0,R1",    "L3",           "LXS R0,BP-20", "STXS R0,BP-4", "XRET"};

// clang-format off
const LxsCase LxsCases[] = {
    {"the window at the base, base + 15 and a move by 16", TwoRegions,
     {"_f", "$LWBPADI R3,-20", "$LX R0,DP0+R3", "$LX R1,DP0+R3+4", "$STX R0,DP0+R3+15", "CPI R1,1", "JZ L3",
      "ADD R0,R1", "L3", "$LWBPADI R3,-20", "$LX R0,DP0+R3", "ADI R3,16", "$STX R0,DP0+R3", "XRET"}},
    {"threshold 0 converts every flagged region", TwoRegions,
     {"_f", "$LWBPADI R3,-20", "$LX R0,DP0+R3", "$LX R1,DP0+R3+4", "$STX R0,DP0+R3+15", "CPI R1,1", "JZ L3",
      "ADD R0,R1", "L3", "$LWBPADI R3,-20", "$LX R0,DP0+R3", "ADI R3,16", "$STX R0,DP0+R3", "XRET"}, 0},
    {"a region with fewer accesses than the threshold keeps them",
     TwoRegions,
     {"_f", "$LWBPADI R3,-20", "$LX R0,DP0+R3", "$LX R1,DP0+R3+4", "$STX R0,DP0+R3+15", "CPI R1,1", "JZ L3",
      "ADD R0,R1", "L3", "LXS R0,BP-20", "STXS R0,BP-4", "XRET"}, 3},
    {"a high threshold converts nothing", TwoRegions, {}, 100},
    {"a call between accesses reloads R3",
     {"LXS R0,BP-2", "XCALL _g", "LXS R1,BP-3", "ADD R0,R1", "XRET"},
     {"_f", "$LWBPADI R3,-3", "$LX R0,DP0+R3+1", "XCALL _g", "$LWBPADI R3,-3", "$LX R1,DP0+R3", "ADD R0,R1",
      "XRET"}},
    // The callee reads the R3 the function was entered with: no base goes there before the call.
    {"a register callee that takes R3 reloads it",
     {"LXS R0,BP-2", "$XCALL _h$R0R3$R1R2R4R5R6R7", "LXS R1,BP-3", "ADD R0,R1", "XRET"},
     {"_f", "LXS R0,BP-2", "$XCALL _h$R0R3$R1R2R4R5R6R7", "$LWBPADI R3,-3", "$LX R1,DP0+R3", "ADD R0,R1",
      "XRET"}},
    {"a register callee that does not preserve R3 reloads it",
     {"LXS R0,BP-2", "$XCALL _h$R0$R1", "LXS R1,BP-3", "ADD R0,R1", "XRET"},
     {"_f", "$LWBPADI R3,-3", "$LX R0,DP0+R3+1", "$XCALL _h$R0$R1", "$LWBPADI R3,-3", "$LX R1,DP0+R3",
      "ADD R0,R1", "XRET"}},
    // The function's own code uses R3 as an index register beside R1 and R2, so the load phase
    // cannot move it to another register.
    {"a line that writes R3 makes the next access load the base again",
     {"SXSP 3", "LXS R0,BP-2", "STXS R0,BP-3", "LI R1,_a", "LI R2,_b", "LI R3,_c", "LX R4,DP0+R1", "LX R5,DP0+R2",
      "LX R6,DP0+R3", "ADD R4,R5", "ADD R4,R6", "STXS R4,BP-1", "XCALL _g", "LXS R0,BP-1", "XRET"},
     {"_f", "SXSP 3", "$LWBPADI R3,-3", "$LX R0,DP0+R3+1", "$STX R0,DP0+R3", "LI R1,_a", "LI R2,_b", "LI R3,_c",
      "LX R4,DP0+R1", "LX R5,DP0+R2", "LX R6,DP0+R3", "ADD R4,R5", "ADD R4,R6", "$LWBPADI R3,-3",
      "$STX R4,DP0+R3+2", "XCALL _g", "$LWBPADI R3,-3", "$LX R0,DP0+R3+2", "XRET"}},
    {"an access where the code still reads its own R3 stays",
     {"LI R1,_a", "LI R2,_b", "LI R3,_c", "LXS R4,BP-1", "LX R5,DP0+R1", "LX R6,DP0+R2", "LX R7,DP0+R3",
      "XCALL _g", "LXS R0,BP-2", "XRET"},
     {"_f", "LI R1,_a", "LI R2,_b", "LI R3,_c", "LXS R4,BP-1", "LX R5,DP0+R1", "LX R6,DP0+R2", "LX R7,DP0+R3",
      "XCALL _g", "$LWBPADI R3,-2", "$LX R0,DP0+R3", "XRET"}},
    {"a frame word loaded into R3 is no base",
     {"SXSP 4", "LI R1,_a", "LI R2,_b", "LI R3,_c", "LX R5,DP0+R1", "LX R6,DP0+R2", "LX R7,DP0+R3", "XCALL _g",
      "LXS R3,BP-2", "LXS R0,BP-3", "ADD R0,R3", "STXS R0,BP-4", "XCALL _g", "LXS R0,BP-4", "XRET"},
     {"_f", "SXSP 4", "LI R1,_a", "LI R2,_b", "LI R3,_c", "LX R5,DP0+R1", "LX R6,DP0+R2", "LX R7,DP0+R3",
      "XCALL _g", "$LWBPADI R3,-4", "$LX R3,DP0+R3+2", "LXS R0,BP-3", "ADD R0,R3", "$LWBPADI R3,-4",
      "$STX R0,DP0+R3", "XCALL _g", "$LWBPADI R3,-4", "$LX R0,DP0+R3", "XRET"}},
    // The jump comes with R3 at BP-17, the fall-through with BP-20.
    {"a label where paths join loads the base again",
     {"LXS R0,BP-2", "JRZ R0,XL5", "LXS R1,BP-20", "ADD R0,R1", "XL5", "LXS R1,BP-3", "ADD R0,R1", "XRET"},
     {"_f", "$LWBPADI R3,-17", "$LX R0,DP0+R3+15", "JRZ R0,XL5", "$LWBPADI R3,-20", "$LX R1,DP0+R3", "ADD R0,R1",
      "XL5", "$LWBPADI R3,-3", "$LX R1,DP0+R3", "ADD R0,R1", "XRET"}},
    {"a register callee that preserves R3 and does not take it keeps the window",
     {"LXS R0,BP-2", "$XCALL _h$R0$R3", "LXS R1,BP-3", "ADD R0,R1", "XRET"},
     {"_f", "$LWBPADI R3,-3", "$LX R0,DP0+R3+1", "$XCALL _h$R0$R3", "$LX R1,DP0+R3", "ADD R0,R1", "XRET"}},
};
// clang-format on

TEST(OptimLxsConversion, FrameAccessesGoThroughR3) {
    for (const LxsCase& c : LxsCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Joined(Converted(c.before, c.threshold)), Joined(ExpectedBody(c.before, c.after)));
        // Written out as the write phase does, each conversion behaves like the input.
        const Lines input = CompilerText(c.before);
        const PassRun run = RunSteps(
            input, {.level = 4,
                    .steps = {PassId::AnalyseLxs, PassId::AnalyseFrame, PassId::LxsConversion, PassId::LowerPseudo}});
        EXPECT_EQ(CompareBehaviour(input, run.output).differences, Lines());
    }
}

TEST(OptimLxsConversion, ALockedAccessStaysAndKeepsTheWindow) {
    const Lines body = {"LXS R0,BP-2", "LXS R1,BP-3", "LXS R4,BP-4", "XRET"};
    const Lines after = Converted(body, 1, [](Function& function) {
        for (Line& line : function.lines)
            line.locked = line.text.find("BP-3") != std::string::npos;
    });
    EXPECT_EQ(Joined(after),
              Joined({"_f", "$LWBPADI R3,-4", "$LX R0,DP0+R3+2", "LXS R1,BP-3", "$LX R4,DP0+R3", "XRET"}));
}

// The build variable sets the threshold; the written output assembles and behaves like the input.
TEST(OptimLxsConversion, ThePassOfTheBuildIsSound) {
    for (const auto& [threshold, converted] : {std::pair{"1", true}, std::pair{"4", false}}) {
        SCOPED_TRACE(threshold);
        BuildDefines defines;
        defines.DefineText(LxsThresholdSymbol, threshold);
        const Lines input = CompilerText({"LXS R0,BP-2", "LXS R1,BP-3", "ADD R0,R1", "STXS R0,BP-20", "XRET"});
        const PassRun run = RunSteps(
            input, {.level = 4,
                    .steps = {PassId::AnalyseLxs, PassId::AnalyseFrame, PassId::LxsConversion, PassId::LowerPseudo},
                    .defines = &defines});
        EXPECT_EQ(Joined(run.body).find("LW R3,BP") != std::string::npos, converted) << Joined(run.body);
        ExpectSound("lxs", input, run.output);
    }
    const Lines input = CompilerText(TwoRegions);
    const PassRun run = RunSteps(
        input,
        {.level = 4, .steps = {PassId::AnalyseLxs, PassId::AnalyseFrame, PassId::LxsConversion, PassId::LowerPseudo}});
    ExpectSound("lxs", input, run.output);
}

TEST(OptimLxsConversion, QoroptimRunsThePassAlone) {
    const ProgramResult run = RunPassAlone("lxs-conversion");
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.output.find("lxs-conversion"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not built"), std::string::npos) << run.output;
}

} // namespace
} // namespace qor::test
