// How many folders a build reads, counted at the operating system's door (every opendir of the
// process), independent of the machine's speed: a build of twice the sources reads no more
// folders, for a first build and for a rebuild after one edited source. A read per source
// makes a build of thousands of sources quadratic (each read lists a folder of thousands).
// The build runs as qorbuild runs it: the real assembler, optimiser and up-to-date check, with
// a stand-in link.
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildDriver.h"
#include "buildsys/BuildHost.h"
#include "buildsys/UpToDateCheck.h"
#include "optimiser/BuildOptimiser.h"
#include "optimiser/CProjectOptim.h"
#include "support/BuildProjectFixture.h"
#include "support/MapText.h"
#include "support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <dlfcn.h>
#include <filesystem>

namespace {

std::atomic<uint64_t> folderReads{0};

} // namespace

// Every folder read of the process passes here first (the program's own definitions come before
// those of the C library), then goes on to the next definition.
extern "C" DIR* opendir(const char* name) {
    static const auto next = reinterpret_cast<DIR* (*)(const char*)>(::dlsym(RTLD_NEXT, "opendir"));
    ++folderReads;
    return next(name);
}

extern "C" DIR* fdopendir(int fd) {
    static const auto next = reinterpret_cast<DIR* (*)(int)>(::dlsym(RTLD_NEXT, "fdopendir"));
    ++folderReads;
    return next(fd);
}

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::WriteFileBytes;

// A project of `sources` assembler sources in src/, each including two of the headers in inc/,
// built into build/.
struct FolderReadsRig {
    explicit FolderReadsRig(int sources) : folder(test::ScratchFolder()), project(folder, "proj") {
        project.Settings([&](ProjectConfiguration& c) {
            c.HexFile = folder + "build/proj.hex";
            c.TargetProfileText = "QORB620";
            ParseTargetProfile(c.Profile, c.TargetProfileText);
            c.Xdata = 0x04000000;
            c.LibraryFolders = {folder + "lib/"};
            c.IncludeFolders = {folder + "inc/"};
        });
        for (const char* name : {"build", "lib", "inc", "src", "bin"})
            fs::create_directories(folder + name);
        for (const char* name : {"libckyv.a", "libcrtkyv.a", "libsys.a"})
            WriteFileBytes(folder + "lib/" + name, "");
        for (int i = 0; i < 4; ++i)
            WriteFileBytes(folder + "inc/h" + std::to_string(i) + ".inc",
                           "H" + std::to_string(i) + "\tEQU\t" + std::to_string(i) + "\r\n");
        for (int i = 0; i < sources; ++i) {
            const std::string n = std::to_string(i);
            project.File(folder + "src/s" + n + ".s");
            WriteFileBytes(folder + "src/s" + n + ".s", "\t$INCLUDE h" + std::to_string(i % 4) +
                                                            ".inc\r\n\t$INCLUDE h" + std::to_string((i + 1) % 4) +
                                                            ".inc\r\n\tPUBLIC\t_f" + n + "\r\n\tSEGMENT\tCODE\r\n_f" +
                                                            n + "\tADD\tR1,R1\r\n\tRET\r\n");
        }
        // The programs are older than anything a build writes.
        WriteFileBytes(folder + "bin/qorlan", "");
        WriteFileBytes(folder + "bin/kyvbind", "");
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                fs::last_write_time(entry.path(), past);
        environment.projectLoaded = true;
    }

    // The folders one build reads; false in `built` when it failed.
    uint64_t Build(bool& built) {
        BuildHostServices services{prompt, clock, documents, environment};
        services.toolRunner = [](const ToolCommand& command, std::vector<std::string>&, PromptIf&) {
            WriteFileBytes(command.folder + "proj.hex", ":00000001FF\r\n");
            WriteFileBytes(
                command.folder + "proj.mp",
                test::MapText(
                    {{"text", 0x400, 0x10}, {"bss", 0x100, 0x20}, {"stack", 0x200, 0x40}, {"iram", 0x18, 8}}));
            ToolRunResult result;
            result.ran = result.exited = true;
            return result;
        };
        BuildHost host(services, project.Model());
        UpToDateTools tools;
        tools.ideProgram = folder + "bin/qorlan";
        tools.linkerProgram = folder + "bin/kyvbind";
        UpToDateCheck upToDate(host, tools);
        CProjectOptim optimiser;
        BuildProjectOptimiser projectOptimiser(host, optimiser);
        BuildDriverParts parts;
        parts.optimiser = &projectOptimiser;
        parts.upToDate = &upToDate;
        BuildDriver driver(host, parts);
        const uint64_t before = folderReads;
        built = driver.BuildProject(false, false);
        const uint64_t reads = folderReads - before;
        if (!built)
            ADD_FAILURE() << ::testing::PrintToString(host.Log().Lines());
        return reads;
    }

    void Edit(int source) {
        const std::string path = folder + "src/s" + std::to_string(source) + ".s";
        WriteFileBytes(path, test::ReadFileBytes(path) + "\tRET\r\n");
    }

    std::string folder;
    ScriptedPrompt prompt;
    ManualClock clock;
    test::RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    test::BuildProjectFixture project;
};

TEST(BuildFolderReads, TwiceTheSourcesReadNoMoreFolders) {
    struct Counts {
        uint64_t first = 0;
        uint64_t edited = 0;
    };
    const auto count = [](int sources) {
        FolderReadsRig rig(sources);
        Counts counts;
        bool built = false;
        counts.first = rig.Build(built);
        EXPECT_TRUE(built) << sources;
        rig.Edit(sources / 2);
        counts.edited = rig.Build(built);
        EXPECT_TRUE(built) << sources;
        return counts;
    };
    const Counts small = count(16);
    const Counts large = count(32);
    // A few folders per build (sources, includes, output, project): none per source.
    EXPECT_LE(large.first, small.first) << small.first << " folder reads for 16 sources";
    EXPECT_LE(large.edited, small.edited) << small.edited << " folder reads for 16 sources";
    EXPECT_LT(small.first, 16u);
    EXPECT_LT(small.edited, 16u);
}

} // namespace
} // namespace qor
