// qoroptim runs one pass alone on a fixture (`--pass NAME`), so that a wrong output points at that
// pass: the text it writes is compared with the expected file beside the fixture, assembled by
// the Kyv assembler in compiler-output mode (it must be clean) and run before and after by the
// test interpreter (it must behave the same).
#include "common/LineListFiles.h"
#include "tests/optimiser/support/OptimBench.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {
namespace {

struct SinglePassCase {
    const char* pass;
    // Under fixtures/single/, without ".s"; the expected text is NAME.expected.s.
    const char* fixture;
    bool cxxx = false;
    // The optimisation level, for a pass the default level leaves off.
    const char* level = nullptr;
};

// clang-format off
const SinglePassCase Cases[] = {
    {"LiFold", "lifold"},
    {"CpiMerge", "cpimerge"},
    {"Scramble", "scramble"},
    {"LongAccess", "longaccess", true},
    {"CodeMove", "codemove", false, "3"},
};
// clang-format on

TEST(OptimSinglePass, QoroptimRunsTheNamedPassAlone) {
    for (const SinglePassCase& c : Cases) {
        SCOPED_TRACE(std::string(c.pass) + " on " + c.fixture);
        const std::string folder = ScratchFolder(std::string("single-") + c.fixture);
        const std::string source = std::string(c.fixture) + ".s";
        std::filesystem::copy_file(FixturePath("single/" + source), folder + source,
                                   std::filesystem::copy_options::overwrite_existing);
        ProgramRequest request;
        request.workingFolder = folder;
        request.argv = {QOROPTIM_PROGRAM, "--pass", c.pass, source, "-o", "out.s"};
        if (c.cxxx)
            request.argv.insert(request.argv.begin() + 1, "--cxxx");
        if (c.level)
            request.argv.insert(request.argv.begin() + 1, {"--level", c.level});
        const ProgramResult run = RunProgram(request);
        ASSERT_EQ(run.exitStatus, 0) << run.errors;

        std::vector<std::string> input;
        std::vector<std::string> output;
        std::vector<std::string> expected;
        ASSERT_TRUE(ReadTextFileLines(folder + source, input));
        ASSERT_TRUE(ReadTextFileLines(folder + "out.s", output));
        ASSERT_TRUE(ReadTextFileLines(FixturePath("single/" + std::string(c.fixture) + ".expected.s"), expected));
        EXPECT_EQ(Joined(output), Joined(expected));
        EXPECT_EQ(AssemblerMessages(ScratchFolder(std::string("single-asm-") + c.fixture), source, output,
                                    c.cxxx ? "QORC210" : "QORA420"),
                  std::vector<std::string>())
            << Joined(output);
        EXPECT_EQ(CompareBehaviour(input, output, c.cxxx).differences, std::vector<std::string>());
    }
}

} // namespace
} // namespace qor::test
