// No-op build benchmark: a project of 100 C and 100 assembler sources, 40 headers in two levels
// (every source includes two of the upper 20, each of those one of the lower 20), objects and
// image newer than everything. A Build must find that nothing is to be done; what it costs is
// the up-to-date check: one look at every file's time, each header scanned once. The floor is
// one stat of every file of the tree, the least any check of file times can do. The best of
// several runs of each is printed, their ratio and the peak memory of the process.
//
// Goal: under 100 ms and within 3x the floor.
#include "asm/HeadlessBuildEnvironment.h"
#include "bench/BenchTiming.h"
#include "build/BuildDriver.h"
#include "build/BuildHost.h"
#include "build/UpToDateCheck.h"
#include "platform/ConsolePrompt.h"
#include "platform/MonotonicClock.h"
#include "platform/NoDocuments.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int CSources = 100;
constexpr int AsmSources = 100;
constexpr int UpperHeaders = 20;
constexpr int LowerHeaders = 20;
constexpr int Runs = 20;

void Write(const fs::path& path, const std::string& text, fs::file_time_type time) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::last_write_time(path, time);
}

struct Project {
    fs::path root;
    std::vector<std::string> files; // every file of the tree
    std::vector<std::string> sources;
};

Project Generate(const fs::path& root) {
    Project p;
    p.root = root;
    fs::remove_all(root);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const auto objects = old + std::chrono::minutes(30);
    const auto image = old + std::chrono::minutes(60);
    const auto add = [&p](const fs::path& path, const std::string& text, fs::file_time_type time) {
        Write(path, text, time);
        p.files.push_back(path.string());
    };
    for (int i = 0; i < LowerHeaders; ++i)
        add(root / "inc" / ("low" + std::to_string(i) + ".h"), "#define LOW" + std::to_string(i) + " 1\r\n", old);
    for (int i = 0; i < UpperHeaders; ++i)
        add(root / "inc" / ("up" + std::to_string(i) + ".h"),
            "#include \"low" + std::to_string(i % LowerHeaders) + ".h\"\r\n#define UP 1\r\n", old);
    for (int i = 0; i < CSources + AsmSources; ++i) {
        const bool c = i < CSources;
        const std::string name = (c ? "c" : "a") + std::to_string(i) + (c ? ".c" : ".s");
        const std::string a = "up" + std::to_string(i % UpperHeaders) + ".h";
        const std::string b = "up" + std::to_string((i + 7) % UpperHeaders) + ".h";
        std::string text = c ? "#include \"" + a + "\"\r\n#include \"" + b + "\"\r\n"
                             : "\t$INCLUDE " + a + "\r\n\t$INCLUDE " + b + "\r\n";
        for (int line = 0; line < 40; ++line)
            text += c ? "int v" + std::to_string(line) + ";\r\n" : "\tNOP\r\n";
        add(root / "src" / name, text, old);
        p.sources.push_back((root / "src" / name).string());
        add(root / "build" / ((c ? "c" : "a") + std::to_string(i) + ".o"), "object", objects);
    }
    for (const char* name : {"bin/qorlan", "bin/kyvbind", "lib/libckyv.a", "lib/libcrtkyv.a", "lib/libsys.a"})
        add(root / name, "", old);
    add(root / "build" / "bench.hex", ":00000001FF\r\n", image);
    return p;
}

double FloorMilliseconds(const Project& p) {
    return qor::bench::BestOfMilliseconds(Runs, [&] {
        struct stat st {};
        for (const std::string& file : p.files)
            if (::stat(file.c_str(), &st) != 0)
                std::fprintf(stderr, "missing %s\n", file.c_str());
    });
}

} // namespace

int main() {
    using namespace qor;
    const fs::path root = fs::temp_directory_path() / ("qorlan-bench-noop-" + std::to_string(::getpid()));
    const Project p = Generate(root);
    const std::string folder = root.string() + "/";

    ProjectModel model;
    model.SetProjectFile(folder + "bench.dcp");
    model.SetProjectName("bench");
    model.SetCurrentConfigName(DefaultConfigurationName);
    model.SetTargetDir(folder + "build/");
    model.State().ProjectOpen = true;
    ProjectConfiguration& config = model.Configuration();
    config.HexFile = folder + "build/bench.hex";
    config.LibraryFolders = {folder + "lib/"};
    config.IncludeFolders = {folder + "inc/"};
    config.Xdata = 0x04000000;
    config.XdataLinked = 0x04000100;
    for (const std::string& source : p.sources)
        model.AddFileToProject(source, false, 0);

    // A no-op build asks nothing; a question would show on standard error.
    ConsolePrompt prompt(std::cerr, false);
    MonotonicClock clock;
    NoDocuments documents;
    HeadlessBuildEnvironment environment;
    environment.projectLoaded = true;
    BuildHost host(BuildHostServices{prompt, clock, documents, environment}, model);
    UpToDateTools tools{folder + "bin/qorlan", folder + "bin/kyvbind", folder + "include/"};
    UpToDateCheck check(host, tools);
    BuildDriverParts parts;
    parts.upToDate = &check;
    BuildDriver driver(host, parts);

    bool allUpToDate = true;
    const double build = bench::BestOfMilliseconds(Runs, [&] { allUpToDate &= driver.BuildProject(false, false); });
    // The up-to-date check alone, without the build's log file and its other fixed costs.
    const double checkOnly =
        bench::BestOfMilliseconds(Runs, [&] { allUpToDate &= !check.BuildNeeded(nullptr, StaleOutputs::Delete); });
    const double floor = FloorMilliseconds(p);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    fs::remove_all(root);

    std::printf("no-op build of %d sources, %d headers (%zu files), best of %d runs\n", CSources + AsmSources,
                UpperHeaders + LowerHeaders, p.files.size(), Runs);
    std::printf("  build           %8.3f ms%s\n", build, allUpToDate ? "" : "  (NOT up to date: a build ran)");
    std::printf("  check alone     %8.3f ms\n", checkOnly);
    std::printf("  floor (stat)    %8.3f ms\n", floor);
    std::printf("  ratio           %8.2f x the floor (goal: under 3x, and under 100 ms)\n",
                floor > 0 ? build / floor : 0.0);
    std::printf("  peak memory     %8ld KB\n", usage.ru_maxrss);
    return allUpToDate ? 0 : 1;
}
