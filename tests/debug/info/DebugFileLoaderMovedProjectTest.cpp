// A project built by qorbuild, whose debug file names its sources by absolute paths, then copied
// and moved: the debug information names the sources where the project lies now, not where it
// was built (even while the original still exists), and a source deleted since is named at its
// place in the project, where the user is told it is missing.
#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

namespace qor {
namespace {

namespace fs = std::filesystem;

// a.s line 5 (0-based 4) is the code at 0403, b.s line 5 the code at 0406.
constexpr int32_t MainAddress = 0x403;
constexpr int32_t TwiceAddress = 0x406;

// The asm-two build fixture built by qorbuild in `folder` (with its slash).
void BuildProject(const std::string& folder) {
    fs::create_directories(folder);
    fs::copy(std::string(QOR_BUILD_FIXTURES_DIR) + "/asm-two/", folder, fs::copy_options::recursive);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder + "build"))
        if (entry.path().filename() != ".gitignore")
            fs::remove(entry.path());
    test::ProgramRequest request;
    request.argv = {QORBUILD_PROGRAM, "asm-two.dcp"};
    request.workingFolder = folder;
    request.timeout = std::chrono::seconds(600); // sanitized tools on a loaded machine
    const test::ProgramResult result = test::RunProgram(request);
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

struct LoadedProject {
    ScriptedPrompt prompt;
    LineDatabase lines;
    CBuild build{prompt, lines};
    bool loaded = false;

    explicit LoadedProject(const std::string& folder) {
        loaded = build.LoadDebugFile({folder + "build/asm-two.hex", folder});
    }
    std::string SourceOf(int32_t address) {
        int32_t line = -1;
        std::string file = build.SourceFileOfAddress(address, line, true, "");
        return file + ":" + std::to_string(line);
    }
    bool HasCode(const std::string& file, int32_t line) {
        SourceLocationList locations;
        return build.ResolveSourceLine(locations, file, line, false) && locations.Count() == 1 &&
               locations[0].address == static_cast<uint32_t>(MainAddress);
    }
};

TEST(DebugFileLoaderMovedProject, SourcesAreFoundWhereTheProjectLiesNow) {
    const std::string scratch = test::ScratchFolder();
    const std::string built = scratch + "built/";
    ASSERT_NO_FATAL_FAILURE(BuildProject(built));
    // The build wrote absolute names; in place they are found as they are.
    std::string recorded = "FILE " + built + "a.s";
    std::replace(recorded.begin(), recorded.end(), '/', '|');
    ASSERT_NE(test::ReadFileBytes(built + "build/asm-two.dbg").find(recorded), std::string::npos);
    {
        LoadedProject project(built);
        ASSERT_TRUE(project.loaded) << project.build.LastError();
        EXPECT_EQ(project.SourceOf(MainAddress), built + "a.s:4");
        EXPECT_EQ(project.SourceOf(TwiceAddress), built + "b.s:4");
        EXPECT_TRUE(project.HasCode(built + "a.s", 4));
    }

    // A copy beside the original, which still exists.
    const std::string copy = scratch + "elsewhere/copy/";
    fs::create_directories(copy);
    fs::copy(built, copy, fs::copy_options::recursive);
    {
        LoadedProject project(copy);
        ASSERT_TRUE(project.loaded) << project.build.LastError();
        EXPECT_EQ(project.SourceOf(MainAddress), copy + "a.s:4");
        EXPECT_EQ(project.SourceOf(TwiceAddress), copy + "b.s:4");
        EXPECT_TRUE(project.HasCode(copy + "a.s", 4));
        EXPECT_FALSE(project.HasCode(built + "a.s", 4));
        for (const auto& file : project.lines.Files())
            EXPECT_TRUE(file->Name().starts_with(copy)) << file->Name();
    }

    // The original moved away, and one of its sources deleted since the build: that source is
    // still named inside the project, where the debugger looks for it and says it is missing.
    const std::string moved = scratch + "moved/";
    fs::rename(built, moved);
    fs::remove(moved + "b.s");
    {
        LoadedProject project(moved);
        ASSERT_TRUE(project.loaded) << project.build.LastError();
        EXPECT_EQ(project.SourceOf(MainAddress), moved + "a.s:4");
        EXPECT_EQ(project.SourceOf(TwiceAddress), moved + "b.s:4");
        EXPECT_TRUE(project.HasCode(moved + "a.s", 4));
    }
}

// A project built where it lies keeps a source from outside its folder there, even when a file
// of the project has the same name.
TEST(DebugFileLoaderMovedProject, AnOutsideSourceOfAProjectInPlaceStaysOutside) {
    const std::string scratch = test::ScratchFolder();
    const std::string project = scratch + "project/";
    ASSERT_NO_FATAL_FAILURE(BuildProject(project));
    const std::string outside = scratch + "shared/";
    fs::create_directories(outside);
    fs::copy_file(project + "b.s", outside + "b.s");
    std::string dbg = test::ReadFileBytes(project + "build/asm-two.dbg");
    std::string inProject = "FILE " + project + "b.s", elsewhere = "FILE " + outside + "b.s";
    std::replace(inProject.begin(), inProject.end(), '/', '|');
    std::replace(elsewhere.begin(), elsewhere.end(), '/', '|');
    for (size_t at = dbg.find(inProject); at != std::string::npos; at = dbg.find(inProject, at + elsewhere.size()))
        dbg.replace(at, inProject.size(), elsewhere);
    test::WriteFileBytes(project + "build/asm-two.dbg", dbg);

    LoadedProject loaded(project);
    ASSERT_TRUE(loaded.loaded) << loaded.build.LastError();
    EXPECT_EQ(loaded.SourceOf(MainAddress), project + "a.s:4");
    EXPECT_EQ(loaded.SourceOf(TwiceAddress), outside + "b.s:4");
}

} // namespace
} // namespace qor
