// A built project on disk for the up-to-date questions and the build commands: sources with
// an include chain, their objects, the image, the tools and the system libraries, every file
// with a time the test sets, and the digests of the settings the image was built with. Times are seconds after a base
// in the past, so that files made "newer" are never in the future.
#pragma once
#include "asm/HeadlessBuildEnvironment.h"
#include "buildsys/BuildHost.h"
#include "buildsys/BuildSettingsDigest.h"
#include "buildsys/UpToDateCheck.h"
#include "tests/buildsys/support/BuildProjectFixture.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {

struct UpToDateRig {
    static constexpr int SourcesAt = 0;
    static constexpr int ObjectsAt = 50;
    static constexpr int ImageAt = 100;

    UpToDateRig() : folder(ScratchFolder()), project(folder, "proj"), host(Services(), project.Model()) {
        project.Settings([&](ProjectConfiguration& c) {
            c.HexFile = folder + "build/proj.hex";
            c.LibraryFolders = {folder + "lib/"};
            c.IncludeFolders = {folder + "inc/"};
            c.Xdata = 0x04000000;
            c.XdataLinked = 0x04000100;
        });
        File("bin/qorlan", SourcesAt);
        File("bin/kyvbind", SourcesAt);
        File("lib/libckyv.a", SourcesAt);
        File("lib/libcrtkyv.a", SourcesAt);
        File("inc/chain.inc", SourcesAt, "$INCLUDE deep.inc\r\n");
        File("inc/deep.inc", SourcesAt, "DEPTH\tEQU\t2\r\n");
        project.File(File("src/main.s", SourcesAt, "$INCLUDE chain.inc\r\n"));
        project.File(File("src/util.c", SourcesAt, "int util;\r\n"));
        File("build/main.o", ObjectsAt);
        File("build/util.o", ObjectsAt);
        File("build/proj.hex", ImageAt);
        tools.ideProgram = folder + "bin/qorlan";
        tools.linkerProgram = folder + "bin/kyvbind";
        tools.installIncludeFolder = folder + "install/include/";
        environment.projectLoaded = true;
        // What the build that made the image stored beside it.
        WriteBuildSettingsDigest(BuildSettingsDigestPath(host), DigestBuildSettings(host));
    }

    BuildHostServices Services() { return BuildHostServices{prompt, clock, documents, environment}; }

    // Writes the file with the time `at` seconds after the base; returns its path.
    std::string File(const std::string& name, int at, const std::string& text = "") {
        const std::string path = folder + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFileBytes(path, text);
        Touch(name, at);
        return path;
    }
    void Touch(const std::string& name, int at) {
        std::filesystem::last_write_time(folder + name, Base() + std::chrono::seconds(at));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder + name); }

    static std::filesystem::file_time_type Base() {
        static const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        return base;
    }

    std::string folder;
    ScriptedPrompt prompt;
    ManualClock clock;
    RecordingDocuments documents;
    HeadlessBuildEnvironment environment;
    BuildProjectFixture project;
    BuildHost host;
    UpToDateTools tools;
};

} // namespace qor::test
