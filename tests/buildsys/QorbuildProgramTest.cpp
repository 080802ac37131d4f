// qorbuild run as a program on a copy of the asm-two fixture: the log it prints against the
// stored one, the files a build leaves, a source error, a refused output folder, and bad usage.
#include "tests/buildsys/support/QorbuildRun.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;

const std::string Fixture = std::string(QOR_FIXTURES_DIR) + "/asm-two/";

class QorbuildProgram : public test::QorbuildRun {
protected:
    void SetUp() override { CopyFixture("asm-two"); }
};

TEST_F(QorbuildProgram, BuildsTheFixtureAndPrintsItsLog) {
    const test::ProgramResult result = Run({"asm-two.dcp", "--fixed-clock"});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.output, test::ReadFileBytes(Fixture + "asm-two.expected.log"));
    for (const char* name : {"asm-two.hex", "asm-two.mp", "asm-two.dbg", "asm-two.log", "a.o", "b.o"})
        EXPECT_TRUE(Exists(std::string("build/") + name)) << name;
    // The .log file holds the lines as printed, each ended by a line feed.
    EXPECT_EQ(test::ReadFileBytes(folder + "build/asm-two.log"), result.output);
    // After the link: the linked listing, and its line tables behind the debug file's records.
    const std::string listing = test::ReadFileBytes(folder + "build/asm-two.lst");
    EXPECT_NE(listing.find("\r\n00403\tD0CF\t_main\tLCALL\t_twice\r\n\t0406 RE\r\n"), std::string::npos) << listing;
    EXPECT_NE(test::ReadFileBytes(folder + "build/asm-two.dbg").find("\r\nKYVLIST 3 406 "), std::string::npos);
}

TEST_F(QorbuildProgram, AnErrorInOneSourceLeavesNoImage) {
    test::WriteFileBytes(folder + "b.s", "\tPUBLIC\t_twice\r\n\tSEGMENT\tCODE\r\n_twice\tNOSUCHOP\r\n");
    const test::ProgramResult result = Run({"asm-two.dcp", "--fixed-clock", "--rebuild"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find("b.s(3): NOSUCHOP"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\nBuild completed 1 Error(s) 0 Warning(s) (0.00 +0.000)\n"), std::string::npos);
    EXPECT_EQ(result.output.find("Linking..."), std::string::npos);
    EXPECT_FALSE(Exists("build/asm-two.hex"));
    EXPECT_FALSE(Exists("build/asm-two.dbg"));
}

// A build that does not start says why instead of a closing line that counts nothing.
TEST_F(QorbuildProgram, RefusedOutputFolderSaysTheBuildDidNotStart) {
    fs::remove_all(folder + "build");
    const auto entries = [&] { return std::distance(fs::directory_iterator(folder), {}); };
    const auto before = entries();
    const test::ProgramResult result = Run({"asm-two.dcp", "--fixed-clock"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "!E Build not started: the output folder " + folder + "build/ does not exist\n");
    EXPECT_NE(result.errors.find("[box] "), std::string::npos);
    EXPECT_NE(result.errors.find(" -> No\n"), std::string::npos) << result.errors;
    EXPECT_FALSE(Exists("build"));
    EXPECT_EQ(entries(), before);

    // Answered Yes, the folder is made and the build runs.
    const test::ProgramResult agreed = Run({"asm-two.dcp", "--fixed-clock", "--yes"});
    EXPECT_EQ(agreed.exitStatus, 0) << agreed.errors;
    EXPECT_NE(agreed.errors.find(" -> Yes\n"), std::string::npos) << agreed.errors;
    EXPECT_TRUE(Exists("build/asm-two.hex"));
}

TEST_F(QorbuildProgram, UsageAndProjectErrorsExitWithTwo) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
    };
    const Case cases[] = {
        {{}, 2},
        {{"--no-such-option", "asm-two.dcp"}, 2},
        {{"asm-two.dcp", "other.dcp"}, 2},
        {{"--tool-timeout", "soon", "asm-two.dcp"}, 2},
        {{"missing.dcp"}, 2},
        {{"-c", "Release", "asm-two.dcp"}, 2},
        {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        const test::ProgramResult result = Run(c.arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << testing::PrintToString(c.arguments) << result.errors;
    }
    const std::string help = Run({"--help"}).output;
    for (const char* option : {"--config", "--rebuild", "--yes", "--tool-timeout", "--fixed-clock"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_FALSE(Exists("build/asm-two.log"));
}

} // namespace
} // namespace qor
