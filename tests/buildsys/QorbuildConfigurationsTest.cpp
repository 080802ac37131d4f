// qorbuild as a program on copies of the asm-two and c-hello fixtures, where a project has more
// than one configuration or more than one build at a time: a shared output folder is refused,
// two configurations build at once, a second build of one configuration is refused while one
// runs; a library configuration that is current is left alone and Compile Current File keeps
// its library whole; a source dated in the future is warned of; and a project that names no
// board hears nothing of the installation's board definitions.
#include "buildsys/BuildLock.h"
#include "tests/buildsys/support/QorbuildRun.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace qor {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class QorbuildConfigurations : public test::QorbuildRun {
protected:
    // Adds a copy of the configuration "Debug" as `name`, building into `targetDir` (as the
    // project file writes it) an image named `hex`.
    void AddConfiguration(const std::string& project, const std::string& name, const std::string& targetDir,
                          const std::string& hex) {
        std::string text = test::ReadFileBytes(folder + project);
        const size_t begin = text.find("[CONFIG]\r\nDebug\r\n");
        const size_t end = text.find("[CONFIGEND]\r\n", begin) + 13;
        ASSERT_NE(begin, std::string::npos);
        std::string block = text.substr(begin, end - begin);
        Replace(block, "[CONFIG]\r\nDebug\r\n", "[CONFIG]\r\n" + name + "\r\n");
        Replace(block, "[TARGETDIR]\r\nbuild\\\r\n", "[TARGETDIR]\r\n" + targetDir + "\r\n");
        const size_t hexLine = block.find("[HEX]\r\n") + 7;
        block.replace(hexLine, block.find("\r\n", hexLine) - hexLine, hex);
        text.insert(end, block);
        test::WriteFileBytes(folder + project, text);
    }

    void SetProjectLine(const std::string& project, const std::string& from, const std::string& to) {
        std::string text = test::ReadFileBytes(folder + project);
        Replace(text, from, to);
        test::WriteFileBytes(folder + project, text);
    }

    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
};

TEST_F(QorbuildConfigurations, ASharedOutputFolderIsRefusedAndOwnFoldersBuild) {
    CopyFixture("asm-two");
    AddConfiguration("asm-two.dcp", "Release", "build\\", "release.hex");
    for (const char* name : {"Debug", "Release"}) {
        SCOPED_TRACE(name);
        const test::ProgramResult result = Run({"asm-two.dcp", "-c", name, "--fixed-clock"});
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        const std::string other = std::string(name) == "Debug" ? "Release" : "Debug";
        EXPECT_TRUE(Contains(result.output, "!E " + folder + "build/: the configurations " + name + " and " + other +
                                                " share this output folder: give each its own Target Directory"))
            << result.output;
        EXPECT_FALSE(Contains(result.output, "Compiling")) << result.output;
        EXPECT_EQ(Run({"asm-two.dcp", "-c", name, "--check"}).exitStatus, 1);
    }
    EXPECT_FALSE(Exists("build/asm-two.hex"));
    EXPECT_FALSE(Exists("build/release.hex"));

    SetProjectLine("asm-two.dcp", "[CONFIG]\r\nRelease\r\n[TARGETDIR]\r\nbuild\\\r\n",
                   "[CONFIG]\r\nRelease\r\n[TARGETDIR]\r\nbuild\\release\\\r\n");
    fs::create_directories(folder + "build/release");
    for (const char* name : {"Debug", "Release"}) {
        const test::ProgramResult result = Run({"asm-two.dcp", "-c", name});
        EXPECT_EQ(result.exitStatus, 0) << name << result.output;
    }
    EXPECT_TRUE(Exists("build/asm-two.hex"));
    EXPECT_TRUE(Exists("build/release/release.hex"));
}

// Two configurations of a C project built by two qorbuild processes at the same time: the C
// compile step's files are each build's own.
TEST_F(QorbuildConfigurations, TwoConfigurationsBuildAtOnce) {
    CopyFixture("c-hello");
    AddConfiguration("c-hello.dcp", "Release", "build\\release\\", "release.hex");
    fs::create_directories(folder + "build/release");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto debug = std::async(std::launch::async, [this] {
            return Run({"c-hello.dcp", "-c", "Debug", "--rebuild", "--bin", QOR_TEST_BIN_DIR});
        });
        auto release = std::async(std::launch::async, [this] {
            return Run({"c-hello.dcp", "-c", "Release", "--rebuild", "--bin", QOR_TEST_BIN_DIR});
        });
        const test::ProgramResult first = debug.get();
        const test::ProgramResult second = release.get();
        EXPECT_EQ(first.exitStatus, 0) << first.output << first.errors;
        EXPECT_EQ(second.exitStatus, 0) << second.output << second.errors;
    }
    EXPECT_TRUE(Exists("build/c-hello.hex"));
    EXPECT_TRUE(Exists("build/release/release.hex"));
}

// A build of the configuration that runs holds its lock: a second one is refused and says why,
// leaving the running build's files alone.
TEST_F(QorbuildConfigurations, ASecondBuildOfOneConfigurationIsRefusedWhileOneRuns) {
    CopyFixture("asm-two");
    {
        BuildLock running;
        std::string error;
        ASSERT_TRUE(running.Acquire(folder + "build/asm-two.hex", error)) << error;
        test::WriteFileBytes(folder + "build/asm-two.log", "the running build's log\n");
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"asm-two.dcp"}, std::vector<std::string>{"asm-two.dcp", "--compile", "a.s"}}) {
            const test::ProgramResult refused = Run(arguments);
            EXPECT_EQ(refused.exitStatus, 1);
            EXPECT_EQ(refused.output, "!E Build not started: another build of " + folder +
                                          "build/asm-two.hex is running (" + folder + "build/.asm-two.hex.lock)\n");
        }
        EXPECT_EQ(test::ReadFileBytes(folder + "build/asm-two.log"), "the running build's log\n");
        EXPECT_FALSE(Exists("build/a.o"));
    }
    EXPECT_EQ(Run({"asm-two.dcp"}).exitStatus, 0);
}

// A library that is current is not built again, --check says so, and Compile Current File of
// one of its sources leaves the library with every module.
TEST_F(QorbuildConfigurations, ACurrentLibraryIsLeftAloneAndCompileCurrentFileKeepsItWhole) {
    CopyFixture("asm-two");
    SetProjectLine("asm-two.dcp", "[CREATELIB]\r\n0\r\n", "[CREATELIB]\r\n1\r\n");
    // A library's modules are assembled for every chip: no instruction of one family.
    test::WriteFileBytes(folder + "a.s", "\tPUBLIC\t_main\r\n\tSEGMENT\tCODE\r\n_main\tRET\r\n");
    // Every input older than what the builds write.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            fs::last_write_time(entry.path(), past);

    EXPECT_EQ(Run({"asm-two.dcp", "--check"}).exitStatus, 1);
    const test::ProgramResult built = Run({"asm-two.dcp", "--fixed-clock"});
    ASSERT_EQ(built.exitStatus, 0) << built.output << built.errors;
    const std::string library = test::ReadFileBytes(folder + "build/Libasm-two.a");
    ASSERT_TRUE(Contains(library, "M a.s")) << library;
    ASSERT_TRUE(Contains(library, "M b.s")) << library;
    const auto libraryTime = fs::last_write_time(folder + "build/Libasm-two.a");

    const test::ProgramResult check = Run({"asm-two.dcp", "--check"});
    EXPECT_EQ(check.exitStatus, 0) << check.output;
    EXPECT_EQ(check.output, "asm-two is up to date.\n");
    const test::ProgramResult again = Run({"asm-two.dcp", "--fixed-clock"});
    EXPECT_EQ(again.exitStatus, 0) << again.output;
    EXPECT_FALSE(Contains(again.output, "Compiling")) << again.output;
    EXPECT_TRUE(Contains(again.output, "\nBuild completed 0 Error(s) 0 Warning(s)")) << again.output;
    EXPECT_EQ(fs::last_write_time(folder + "build/Libasm-two.a"), libraryTime);

    const test::ProgramResult compiled = Run({"asm-two.dcp", "--compile", "b.s", "--fixed-clock"});
    EXPECT_EQ(compiled.exitStatus, 0) << compiled.output;
    EXPECT_TRUE(Contains(compiled.output, "Compiling b.s")) << compiled.output;
    EXPECT_EQ(test::ReadFileBytes(folder + "build/Libasm-two.a"), library);

    // A header of one source changed: the library is built again.
    fs::last_write_time(folder + "inc/limits.inc", fs::file_time_type::clock::now());
    const test::ProgramResult stale = Run({"asm-two.dcp", "--check"});
    EXPECT_EQ(stale.exitStatus, 1);
    EXPECT_EQ(stale.output,
              "asm-two is not up to date.\nReason for build:\n" + folder + "inc/limits.inc: Object is older\n");
    const test::ProgramResult rebuilt = Run({"asm-two.dcp"});
    EXPECT_EQ(rebuilt.exitStatus, 0);
    EXPECT_TRUE(Contains(rebuilt.output, "Compiling b.s")) << rebuilt.output;
    EXPECT_EQ(Run({"asm-two.dcp", "--check"}).exitStatus, 0);
}

// A source dated in the future (a clock that runs behind, sources copied from a machine whose
// clock runs ahead) is built every time; the build says so, as make does.
TEST_F(QorbuildConfigurations, ASourceFromTheFutureIsWarnedOf) {
    CopyFixture("asm-two");
    fs::last_write_time(folder + "a.s", fs::file_time_type::clock::now() + std::chrono::hours(2));
    const test::ProgramResult result = Run({"asm-two.dcp", "--fixed-clock"});
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    const size_t warning = result.output.find("!W " + folder + "a.s: File has modification time 7");
    EXPECT_NE(warning, std::string::npos) << result.output;
    EXPECT_NE(result.output.find(" s in the future (clock skew detected)\n", warning), std::string::npos);
    EXPECT_TRUE(Contains(result.output, "Build completed 0 Error(s) 1 Warning(s)")) << result.output;
    // Not about files the build writes, nor about a source whose time is past.
    EXPECT_FALSE(Contains(result.output, "b.s: File has modification time")) << result.output;
}

// A project without a board: nothing about board definitions on any run.
TEST_F(QorbuildConfigurations, NoBoardNoBoardDefinitionNotes) {
    CopyFixture("asm-two");
    const test::ProgramResult result = Run({"asm-two.dcp"});
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_FALSE(Contains(result.errors, "Board Definition")) << result.errors;
}

} // namespace
} // namespace qor
