// Register following against the test interpreter: every function of a fixture is walked region
// by region with FollowLine, and every rewrite it offers is applied (redundant lines removed,
// values taken from the register that holds them). The result must assemble clean and behave
// like the input from every start state: a table that kept a stale claim would show here as a
// changed result.
#include "buildsys/BuildLog.h"
#include "common/LineListFiles.h"
#include "common/RegisterNames.h"
#include "optimiser/COptim.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

struct Applied {
    std::vector<std::string> output;
    int removed = 0;
    int rewritten = 0;
};

Applied FollowAndApply(const std::vector<std::string>& lines) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    bool failed = false;
    OptimBuildLogReports reports(log, failed);
    OptimOptions options;
    COptim optim(options, false, reports, nullptr, {});
    optim.LoadAndAnalyse("follow.s", "follow", lines);
    EXPECT_EQ(log.Lines(), std::vector<std::string>());
    Applied applied;
    for (const auto& function : optim.functions) {
        optim.current = function.get();
        for (int index = 0; index < static_cast<int>(function->lines.size()); ++index) {
            int region = 0;
            int first = 0;
            int last = 0;
            if (optim.regionMap.GetRegion(index, region, first, last)) {
                optim.values.ClearRegisterValues();
                optim.values.stack.clear();
            }
            int suggestion = 0;
            const int result = optim.following.FollowLine(index, &suggestion, 0);
            Line& line = function->lines[static_cast<size_t>(index)];
            if (result == 8) {
                optim.edits.EmptyLine(line);
                ++applied.removed;
            } else if (result >= 0) {
                line.opcode = suggestion;
                line.operand2 = RegisterName(result);
                optim.edits.RebuildLine(line);
                ++applied.rewritten;
            }
        }
        optim.Compact();
    }
    optim.current = nullptr;
    optim.WriteOutput(lines, applied.output);
    return applied;
}

TEST(OptimFollowBench, OfferedRewritesKeepTheBehaviour) {
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextFileLines(FixturePath("follow/follow.s"), lines));
    const Applied applied = FollowAndApply(lines);
    // The fixture gives the walk work to do: a few lines go, a few take a register.
    EXPECT_GE(applied.removed, 3);
    EXPECT_GE(applied.rewritten, 4);
    EXPECT_EQ(AssemblerMessages(ScratchFolder("follow"), "follow.s", applied.output), std::vector<std::string>());
    const BehaviourCheck check = CompareBehaviour(lines, applied.output);
    EXPECT_EQ(check.differences, std::vector<std::string>());
    EXPECT_EQ(check.notRunnable, std::vector<std::string>());
}

// The driver shows the region records and the walk line by line, tables included.
TEST(OptimFollowBench, QoroptimDumpsRegionsAndTheWalk) {
    ProgramRequest request;
    request.workingFolder = FixturePath("follow");
    request.argv = {QOROPTIM_PROGRAM, "--dump-regions", "--dump-follow", "follow.s"};
    const ProgramResult run = RunProgram(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, ReadFileBytes(FixturePath("follow/follow.expected.dump")));
}

} // namespace
} // namespace qor::test
