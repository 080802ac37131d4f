// Long-address accesses on Cxxx chips: an LX/STX right after the LI of a static address into
// R1-R3 takes the address itself, and only there. Each body alone through the pass; the written
// text (LXL/STXL in the assembler's LXA/STXA form) must assemble clean for a Cxxx chip.
#include "buildsys/BuildLog.h"
#include "optimiser/COptim.h"
#include "optimiser/LongAddressAccess.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

struct LongAccessCase {
    const char* name;
    std::vector<std::string> before;
    // Empty: the body stays as it is.
    std::vector<std::string> after;
};

const std::vector<std::string> LongAccessExternals = {"\tEXTRN\t_buf", "\tEXTRN\t_a", "\tEXTRN\t_b"};

// clang-format off
const LongAccessCase LongAccessCases[] = {
    {"an LX right after the address load takes the address; the LI stays",
     {"LI R1,_buf", "LX R0,DP0+R1", "XRET"}, {"_f", "LI R1,_buf", "LXL R0,DP0+_buf", "XRET"}},
    {"an STX likewise",
     {"LI R2,_buf", "STX R0,DP0+R2", "XRET"}, {"_f", "LI R2,_buf", "STXL R0,DP0+_buf", "XRET"}},
    {"each address load before its next one",
     {"LI R1,_a", "LX R0,DP0+R1", "LI R1,_b", "LX R4,DP0+R1", "ADD R0,R4", "XRET"},
     {"_f", "LI R1,_a", "LXL R0,DP0+_a", "LI R1,_b", "LXL R4,DP0+_b", "ADD R0,R4", "XRET"}},
    {"a second access through the register keeps both",
     {"LI R1,_buf", "LX R0,DP0+R1", "LX R4,DP0+R1", "ADD R0,R4", "XRET"}, {}},
    {"an access that does not directly follow",
     {"LI R1,_buf", "LI R4,1", "LX R0,DP0+R1", "ADD R0,R4", "XRET"}, {}},
    {"an access with a displacement",
     {"LI R1,_buf", "LX R0,DP0+R1+2", "XRET"}, {}},
    {"a number loaded into the register",
     {"LI R1,100", "LX R0,DP0+R1", "XRET"}, {}},
    {"an address loaded into R4",
     {"LI R4,_buf", "LW R1,R4", "LX R0,DP0+R1", "XRET"}, {}},
};
// clang-format on

TEST(OptimLongAccess, AccessesAfterAnAddressLoadTakeTheAddress) {
    for (const LongAccessCase& c : LongAccessCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> input = CompilerText(c.before, LongAccessExternals);
        const PassRun run = RunSteps(input, {.cxxx = true, .steps = {PassId::CxxxSymbolRegisters}});
        const std::vector<std::string> expected = ExpectedBody(c.before, c.after);
        EXPECT_EQ(Joined(run.body), Joined(expected));
        EXPECT_EQ(run.diagnostics, std::vector<std::string>());
        // The written form, as the write phase makes it for the assembler.
        const PassRun written =
            RunSteps(input, {.cxxx = true, .steps = {PassId::CxxxSymbolRegisters, PassId::LongAccess}});
        EXPECT_EQ(AssemblerMessages(ScratchFolder("longaccess"), "longaccess.s", written.output, "QORC210"),
                  std::vector<std::string>())
            << Joined(written.output);
        EXPECT_EQ(CompareBehaviour(input, written.output, true).differences, std::vector<std::string>());
    }
}

// Not at the custom level, and never on other chips.
TEST(OptimLongAccess, OnlyCxxxChipsFromLevelTwo) {
    const std::vector<std::string> input = CompilerText({"LI R1,_buf", "LX R0,DP0+R1", "XRET"}, LongAccessExternals);
    for (const PassRunSettings& settings :
         {PassRunSettings{.level = 2, .cxxx = false, .steps = {PassId::CxxxSymbolRegisters}},
          PassRunSettings{.level = -1, .cxxx = true, .steps = {PassId::CxxxSymbolRegisters}},
          PassRunSettings{.level = 1, .cxxx = true, .steps = {PassId::CxxxSymbolRegisters}}})
        EXPECT_EQ(Joined(RunSteps(input, settings).body), Joined({"_f", "LI R1,_buf", "LX R0,DP0+R1", "XRET"}))
            << settings.level << " " << settings.cxxx;
}

// Only a pattern table locks lines; the model is loaded and the access locked by hand.
TEST(OptimLongAccess, ALockedAccessStays) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    bool failed = false;
    OptimBuildLogReports reports(log, failed);
    OptimOptions options;
    options.level = 2;
    options.projectOptimise = 1;
    options.PrepareForBuild(TargetFlagHasLxs);
    COptim optim(options, true, reports, nullptr, {});
    optim.LoadAndAnalyse("t.s", "t", CompilerText({"LI R1,_buf", "LX R0,DP0+R1", "XRET"}, LongAccessExternals));
    optim.current = optim.functions.front().get();
    for (Line& line : optim.current->lines)
        line.locked = line.opcode == OpLX;
    EXPECT_FALSE(TrackCxxxSymbolRegisters(*optim.current, optim.services));
    std::vector<std::string> texts;
    for (const Line& line : optim.current->lines)
        texts.push_back(line.text);
    EXPECT_EQ(Joined(texts), Joined({"_f", " LI R1,_buf", " LX R0,DP0+R1", " XRET"}));
}

TEST(OptimLongAccess, QoroptimRunsThePassAlone) {
    ProgramRequest request;
    request.workingFolder = FixturePath("passes");
    request.argv = {QOROPTIM_PROGRAM, "--cxxx", "--level", "4", "--pass", "LongAccess", "--trace-passes", "count.s"};
    const ProgramResult run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_NE(run.output.find("pass _main LongAccess"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not built"), std::string::npos) << run.output;
}

} // namespace
} // namespace qor::test
