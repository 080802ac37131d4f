// No-op build benchmark: `qorbuild` on a generated project whose objects and image are current,
// beside `ninja` on a build.ninja of the same files and dependencies, at 200, 2,000 and 8,000
// sources. Half the sources are C and half assembler, all in one folder (the shape that makes a
// look-up per folder entry show); each includes two of the upper headers, each upper header one
// of the lower ones (a tenth of the sources each). Both programs run whole, as a user starts
// them: qorbuild loads the project, checks every source's include tree and finds nothing to do;
// ninja reads its manifest and logs and stats every file. Each side starts from what its own
// build leaves: ninja's logs from the run that made the outputs, qorbuild's dependency record
// from a first check that scans every source once. Several alternating runs of each; each
// side's fastest and median wall time and peak memory are printed, then the same for the CPU
// time (user and system) of each run, which the load of other programs on the machine moves
// less, their ratios, and qorbuild's fastest time per source against the next smaller project's
// (1.00 means linear growth; below it where the start of the process weighs on the smaller one).
// On a busy machine, `taskset -c CPU bench_noop_build` keeps both sides on one core.
//
// Goals: within 1.5x ninja at every size, and no more than 1.5x the next smaller project's time
// per source.
//
//   bench_noop_build [--quick] [--runs R] [--keep] [SOURCES]...
//
// The source counts default to 200 2000 8000 (quick mode: 50 200). --keep leaves each generated
// project (its folder is printed) for a closer look at either side.
#include "bench/support/BenchHarness.h"
#include "bench/support/BenchProjectHost.h"
#include "bench/support/ChildRuns.h"
#include "buildsys/BuildSettingsDigest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

std::string Number(int n) {
    return std::to_string(n);
}

// Writes the sources, headers, libraries, the project file and build.ninja; every input is an
// hour old, so that whatever makes the outputs now makes them newer.
bool Generate(const fs::path& root, int sources) {
    for (const char* folder : {"src", "inc", "lib", "build"})
        fs::create_directories(root / folder);
    const int headers = std::max(2, sources / 10);
    bool ok = true;
    std::vector<std::string> inputs;
    for (int i = 0; i < headers; ++i) {
        ok &= Write(root / "inc" / ("low" + Number(i) + ".h"), "#define LOW" + Number(i) + " 1\r\n");
        ok &= Write(root / "inc" / ("up" + Number(i) + ".h"),
                    "#include \"low" + Number(i) + ".h\"\r\n#define UP" + Number(i) + " 1\r\n");
    }
    for (const char* name : {"libckyv.a", "libcrtkyv.a", "libsys.a"})
        ok &= Write(root / "lib" / name, "");

    std::string files, tree,
        ninja = "rule cc\n  command = touch $out\nrule as\n  command = touch $out\n"
                "rule link\n  command = printf ':00000001FF\\r\\n' > $out\n";
    std::string objects;
    for (int i = 0; i < sources; ++i) {
        const bool c = i % 2 == 0;
        const std::string base = (c ? "c" : "a") + Number(i);
        const std::string name = base + (c ? ".c" : ".s");
        const int a = i % headers, b = (i + 7) % headers;
        std::string text = c ? "#include \"up" + Number(a) + ".h\"\r\n#include \"up" + Number(b) + ".h\"\r\n"
                             : "\t$INCLUDE up" + Number(a) + ".h\r\n\t$INCLUDE up" + Number(b) + ".h\r\n";
        for (int line = 0; line < 40; ++line)
            text += c ? "int v" + Number(line) + ";\r\n" : "\tNOP\r\n";
        ok &= Write(root / "src" / name, text);
        files += "src\\" + name + "\r\n";
        tree += "0;src\\" + name + "\r\n";
        ninja += "build build/" + base + ".o: " + (c ? "cc" : "as") + " src/" + name + " | inc/up" + Number(a) +
                 ".h inc/up" + Number(b) + ".h inc/low" + Number(a) + ".h inc/low" + Number(b) + ".h\n";
        objects += " build/" + base + ".o";
    }
    ninja += "build build/bench.hex: link" + objects + " | lib/libckyv.a lib/libcrtkyv.a lib/libsys.a\n";
    ok &= Write(root / "build.ninja", ninja);
    ok &= Write(root / "bench.dcp",
                "[CURRENTCONFIG]\r\nDebug\r\n[NAME]\r\nbench\r\n[FILES]\r\n" + files +
                    "[PROJECTTREE]\r\n[FILETREE]\r\n" + tree +
                    "[WINDOWS]\r\n[BREAKPOINTS]\r\n[WATCH]\r\n[CONFIG]\r\nDebug\r\n[TARGETDIR]\r\nbuild\\\r\n"
                    "[TARGET]\r\nQORB620\r\nQORB620\r\n[OS]\r\n\"\"\r\n[MAP]\r\nFFFFFFFF\r\n4000000\r\n4000000\r\n0\r\n"
                    "1\r\n400\r\n100\r\n0\r\n4000000\r\n[HEX]\r\nbench.hex\r\n[PATH]\r\nlib\r\ninc\r\n[LIBRARIES]\r\n"
                    "[OPTIMIZE]\r\n0;2;0;0\r\n0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0\r\n1\r\n1\r\n[USERVARS]\r\n"
                    "[EMBED]\r\n1;-1;-1;1;3\r\n[TRACE]\r\n0\r\n[CREATELIB]\r\n0\r\nLibbench.a\r\n1000\r\n[BINARY]\r\n"
                    "bench.bin\r\n19269;1;0;0;1;65535;0;-1;0;0;0;0\r\n\r\n[CONFIGEND]\r\n[END]\r\n");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            fs::last_write_time(entry.path(), old);
    return ok;
}

// The objects and the image, newer than every input and the image newest: what a build leaves.
// Where ninja is at hand it makes them, so that its log knows them as built.
bool MakeOutputs(const fs::path& root, int sources, bool withNinja) {
    if (withNinja) {
        qor::bench::RunFigures figures;
        qor::bench::RunOnce({"ninja", "-C", root.string()}, figures, true, true);
        return figures.ok;
    }
    const auto now = fs::file_time_type::clock::now();
    bool ok = true;
    for (int i = 0; i < sources; ++i) {
        const fs::path object = root / "build" / ((i % 2 == 0 ? "c" : "a") + Number(i) + ".o");
        ok &= Write(object, "");
        fs::last_write_time(object, now - std::chrono::seconds(1));
    }
    return ok && Write(root / "build" / "bench.hex", ":00000001FF\r\n");
}

// The settings digest a successful link stores beside the image, taken from the project as
// qorbuild loads it.
bool StoreSettingsDigest(const fs::path& root) {
    using namespace qor;
    bench::BenchProjectHost project;
    if (!project.Load((root / "bench.dcp").string()))
        return false;
    BuildHost& host = project.Host();
    return WriteBuildSettingsDigest(BuildSettingsDigestPath(host), DigestBuildSettings(host));
}

constexpr double RatioGoal = 1.5;
constexpr double GrowthGoal = 1.5;

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 9);
    qor::bench::BuildSizes arguments;
    if (!qor::bench::ReadBuildSizes(argc, argv, options, "bench_noop_build", arguments))
        return 2;
    const std::vector<int>& sizes = arguments.sources;
    const bool keep = arguments.keep;
    qor::bench::Goals goals(options);
    const bool ninja = qor::bench::NinjaAtHand();
    goals.Require(ninja, "ninja, the peer, is not on the PATH");
    std::printf("no-op build, whole processes, alternating runs; wall and CPU times\n");

    double previousPerSource = 0;
    for (const int sources : sizes) {
        const fs::path root = qor::bench::MakeScratchFolder("qorlan-bench-noop");
        if (root.empty())
            return 1;
        bool ok = Generate(root, sources) && MakeOutputs(root, sources, ninja) && StoreSettingsDigest(root);
        if (ok) {
            // A project that is not up to date would time a build instead. The check also
            // records what each source reads, as the build that made the outputs would have.
            qor::bench::RunFigures check;
            qor::bench::RunOnce({QORBUILD_PROGRAM, "--check", (root / "bench.dcp").string()}, check, true, true);
            ok = check.ok;
        }
        goals.Require(ok, "the generated project of " + Number(sources) + " sources is not up to date");
        qor::bench::TimedSide ours{"qorbuild"}, peer{"ninja"};
        if (ok) {
            const int runs = sources >= 8000 ? std::min(options.runs, 5) : options.runs;
            std::vector<std::function<void()>> sides{[&] {
                ours.Run({QORBUILD_PROGRAM, (root / "bench.dcp").string()});
            }};
            if (ninja)
                sides.push_back([&] { peer.Run({"ninja", "-C", root.string()}); });
            qor::bench::Alternate(runs, sides);
        }
        if (keep) {
            std::printf("project of %d sources kept in %s\n", sources, root.c_str());
        } else {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
        if (!ok)
            continue;
        std::printf("%d sources\n", sources);
        qor::bench::PrintSeriesHeader();
        qor::bench::PrintSeries(ours.wall);
        goals.Require(ours.wall.ok, "qorbuild at " + Number(sources) + " sources");
        if (ninja) {
            qor::bench::PrintSeries(peer.wall);
            goals.Require(peer.wall.ok, "ninja at " + Number(sources) + " sources");
            const double ratio = qor::bench::PrintRatio(ours.wall, peer.wall);
            goals.AtMost(ratio, RatioGoal, "qorbuild against ninja at " + Number(sources) + " sources");
            qor::bench::PrintSeries(ours.cpu);
            qor::bench::PrintSeries(peer.cpu);
            qor::bench::PrintRatio(ours.cpu, peer.cpu);
        }
        const double perSource = ours.wall.Min() / sources;
        if (previousPerSource > 0) {
            const double growth = perSource / previousPerSource;
            std::printf("  qorbuild's time per source: %.3f ms, %.2fx the next smaller project's\n", perSource, growth);
            goals.AtMost(growth, GrowthGoal,
                         "qorbuild's time per source at " + Number(sources) + " sources against the smaller's");
        }
        previousPerSource = perSource;
    }
    return goals.ExitCode();
}
