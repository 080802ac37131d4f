// qordbg-dump --eval against a halted chip behind a pseudo-terminal: a value of the app project
// read from the chip's memory, and a port with nothing behind it giving an error, not a value.
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/FixturePath.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

test::ProgramResult QordbgDump(std::vector<std::string> arguments) {
    test::ProgramRequest request;
    request.argv = {QORDBG_DUMP_PROGRAM, "--eval"};
    request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
    request.timeout = std::chrono::seconds(60);
    return test::RunProgram(request);
}

TEST(DbgExprEvalLive, AValueIsReadFromTheChipBehindThePort) {
    test::LinkOnKyvSim sim;
    std::string error;
    // The words are there from power-on: the link resets the chip, which forgets what was
    // written to its RAM before.
    const std::string scenario = test::ScratchFolder("power-on") + "scenario.ini";
    test::WriteFileBytes(scenario, "[memory]\n0=1234 5678\n");
    // The chip behind a serial debug-interface board, as a headless program links through one.
    ASSERT_TRUE(sim.StartTarget({"--chip", "QORB620", "--board", "legacy", "--scenario", scenario}, error)) << error;
    const test::ProgramResult result = QordbgDump({"state[1]", "--project", test::FixturePath("app/app.dcp"), "--port",
                                                   sim.Process().SlavePath(), "--chip", "QORB620"});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.output, "value: 22136 (0x5678)\n") << result.errors;
}

TEST(DbgExprEvalLive, OptionsThatDoNotGoTogetherAreRefused) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"1", "--port", "/dev/null"},
          {"1", "--port", "/dev/null", "--chip", "QORB620", "--reg", "r3=1"},
          {"1", "--chip", "QORB620"}}) {
        const test::ProgramResult result = QordbgDump(arguments);
        EXPECT_EQ(result.exitStatus, 2) << arguments.size();
        EXPECT_EQ(result.output, "");
    }
}

TEST(DbgExprEvalLive, APortWithoutAChipGivesAnErrorAndNoValue) {
    const test::ProgramResult result = QordbgDump({"1", "--port", "/dev/null", "--chip", "QORB620"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("qordbg-dump: "), std::string::npos) << result.errors;
}

} // namespace
} // namespace qor
