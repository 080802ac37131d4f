// qorbuild --check and --compile as programs on a copy of the dep-chain fixture: the answer of
// the question before a debug session once built, after a header two levels down changed and
// after the next build; Compile Current File of a C source through the stand-in C tools, which
// must leave no image and never touch the user's own assembler source.
#include "tests/buildsys/support/QorbuildRun.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace qor {
namespace {

namespace fs = std::filesystem;

class QorbuildCheck : public test::QorbuildRun {
protected:
    void SetUp() override {
        CopyFixture("dep-chain");
        // Every input older than anything a build writes.
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(), past);
    }
};

TEST_F(QorbuildCheck, ReasonsAfterAHeaderChangedAndNoneAfterTheBuild) {
    const test::ProgramResult first = Run({"--check", "dep-chain.dcp"});
    EXPECT_EQ(first.exitStatus, 1);
    EXPECT_EQ(first.output, "dep-chain is not up to date.\nReason for build:\n" + folder +
                                "build/dep-chain.hex: Hex file is old or does not exist\n");

    const test::ProgramResult build = Run({"dep-chain.dcp"});
    ASSERT_EQ(build.exitStatus, 0) << build.output << build.errors;
    const test::ProgramResult built = Run({"--check", "dep-chain.dcp"});
    EXPECT_EQ(built.exitStatus, 0) << built.output;
    EXPECT_EQ(built.output, "dep-chain is up to date.\n");

    fs::last_write_time(folder + "inc/deep.inc", fs::file_time_type::clock::now());
    const auto image = fs::last_write_time(folder + "build/dep-chain.hex");
    const test::ProgramResult touched = Run({"--check", "dep-chain.dcp"});
    EXPECT_EQ(touched.exitStatus, 1);
    EXPECT_EQ(touched.output,
              "dep-chain is not up to date.\nReason for build:\n" + folder + "inc/deep.inc: Object is older\n");
    EXPECT_EQ(fs::last_write_time(folder + "build/dep-chain.hex"), image); // the check changed nothing

    // The build recompiles the source for the header and the check is satisfied again.
    const test::ProgramResult rebuilt = Run({"dep-chain.dcp"});
    EXPECT_EQ(rebuilt.exitStatus, 0) << rebuilt.output;
    EXPECT_NE(rebuilt.output.find("\nCompiling src/main.s"), std::string::npos) << rebuilt.output;
    EXPECT_EQ(Run({"--check", "dep-chain.dcp"}).exitStatus, 0);
    // A build with nothing to do compiles nothing.
    const test::ProgramResult noop = Run({"dep-chain.dcp"});
    EXPECT_EQ(noop.exitStatus, 0);
    EXPECT_EQ(noop.output.find("Compiling"), std::string::npos) << noop.output;
}

TEST_F(QorbuildCheck, CompileCurrentFileLeavesNoImageAndKeepsTheUsersSource) {
    const std::string handWritten = test::ReadFileBytes(folder + "src/main.s");
    test::WriteFileBytes(folder + "build/with-c.hex", ":00000001FF\r\n");
    test::WriteFileBytes(folder + "build/with-c.dbg", "");
    const test::ProgramResult result =
        Run({"--compile", "src/main.c", "with-c.dcp", "--fixed-clock", "--bin", QOR_TEST_BIN_DIR});
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    EXPECT_EQ(result.output.rfind("---- Building file: src/main.c Configuration: Debug  ----", 0), 0u) << result.output;
    EXPECT_TRUE(result.output.ends_with("\nBuild completed 0 Error(s) 0 Warning(s) (0.00 +0.000)\n")) << result.output;
    EXPECT_FALSE(Exists("build/with-c.hex"));
    EXPECT_FALSE(Exists("build/with-c.dbg"));
    // The compiler's text in the project folder is dropped unread; the user's source beside the
    // C file stays as it was.
    for (const char* name : {"main.s", "main.i", "main.so", "_PreProc_", "_Compile_"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_EQ(test::ReadFileBytes(folder + "src/main.s"), handWritten);

    EXPECT_EQ(Run({"--compile", "src/other.c", "with-c.dcp"}).exitStatus, 2);
    EXPECT_EQ(Run({"--check", "--compile", "src/main.c", "with-c.dcp"}).exitStatus, 2);
}

} // namespace
} // namespace qor
