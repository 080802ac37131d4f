// Edit-rebuild and full-build benchmark: `qorbuild` on a generated project of assembler
// sources, beside `ninja` on a build.ninja that runs the same tools on the same files: kyvasm for
// each source (as the build's assemble step does) and kyvbind with the very command line the
// build gives it. Two shapes at 200, 2,000 and 8,000 sources: one source edited and built again
// (the object and the link), and a full build from an output folder emptied of every object
// and of the image. Each source includes two of the upper headers, each upper header one of the
// lower ones (a tenth of the sources each), all beside the sources in one folder (where kyvasm
// finds them as the build does). Both programs run whole,
// as a user starts them; several alternating runs of each side; the fastest and median wall
// time, the CPU time (user and system) of the processes and their children, peak memory and
// the ratios are printed. On a busy machine, `taskset -c CPU bench_edit_build` keeps both sides
// on one core.
//
// Goals: one edited source built and linked in at most 1.5x ninja's time at 2,000 and 8,000
// sources; a full build growing at most 2.2x per doubling of the sources (the growth between
// two sizes taken per doubling, from runs of both sizes alternating with each other).
//
//   bench_edit_build [--quick] [--runs R] [--keep] [SOURCES]...
//
// The source counts default to 200 2000 8000 (quick mode: 50 200).
#include "bench/support/BenchHarness.h"
#include "bench/support/BenchProjectHost.h"
#include "bench/support/ChildRuns.h"
#include "buildsys/CVariant.h"
#include "buildsys/LinkStep.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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

std::string SourceName(int i) {
    return "a" + Number(i) + ".s";
}

// Sources, headers, the system libraries and the project file; every input an hour old.
bool Generate(const fs::path& root, int sources) {
    for (const char* folder : {"src", "inc", "lib", "build"})
        fs::create_directories(root / folder);
    const int headers = std::max(2, sources / 10);
    bool ok = true;
    for (int i = 0; i < headers; ++i) {
        ok &= Write(root / "src" / ("low" + Number(i) + ".inc"), "LOW" + Number(i) + "\tEQU\t1\r\n");
        ok &= Write(root / "src" / ("up" + Number(i) + ".inc"),
                    "\t$INCLUDE low" + Number(i) + ".inc\r\nUP" + Number(i) + "\tEQU\t1\r\n");
    }
    std::error_code error;
    for (const char* name : {"libckyv.a", "libcrtkyv.a", "libsys.a"})
        ok &= fs::copy_file(fs::path(LIBRARY_FIXTURES) / name, root / "lib" / name, error) && !error;
    std::string files, tree;
    for (int i = 0; i < sources; ++i) {
        const int a = i % headers, b = (i + 7) % headers;
        std::string text = "\t$INCLUDE up" + Number(a) + ".inc\r\n\t$INCLUDE up" + Number(b) + ".inc\r\n\tPUBLIC\t_f" +
                           Number(i) + "\r\n" + (i == 0 ? "\tPUBLIC\t_main\r\n" : "") + "\tSEGMENT\tCODE\r\n" +
                           (i == 0 ? "_main\r\n" : "") + "_f" + Number(i) + "\r\n";
        for (int line = 0; line < 40; ++line)
            text += "\tADD\tR1,R1\r\n";
        ok &= Write(root / "src" / SourceName(i), text + "\tRET\r\n");
        files += "src\\" + SourceName(i) + "\r\n";
        tree += "0;src\\" + SourceName(i) + "\r\n";
    }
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

// A word of the ninja file: '$', ' ' and ':' escaped.
std::string NinjaWord(const std::string& word) {
    std::string escaped;
    for (const char c : word) {
        if (c == '$' || c == ' ' || c == ':')
            escaped += '$';
        escaped += c;
    }
    return escaped;
}

// The command line as a shell reads it, each word in single quotes.
std::string ShellLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& word : argv) {
        std::string quoted = "'";
        for (const char c : word)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += (line.empty() ? "" : " ") + quoted + "'";
    }
    return line;
}

// build.ninja: kyvasm for each source into build/, then the link as qorbuild runs it.
bool WriteNinjaFile(const fs::path& root, int sources) {
    using namespace qor;
    bench::BenchProjectHost project;
    if (!project.Load((root / "bench.dcp").string()))
        return false;
    ProjectModel& model = project.Model();
    BuildHost& host = project.Host();
    CVariant(host, nullptr, {}).CollectLinkLibraries();
    if (model.Configuration().CodeSetting == -1)
        host.Configuration().SetCodeStart(0x400);
    LinkStepTarget target;
    target.profile = model.Configuration().Profile;
    target.programFolder = fs::path(QORBUILD_PROGRAM).parent_path().string() + "/";
    LinkPlacement placement;
    placement.xdataStart = model.Configuration().Xdata;
    std::vector<std::string> output;
    const LinkerCommand link = BuildLinkerCommand(host, target, placement, output);
    if (!link.valid) {
        std::cerr << "no link command: " << link.error << "\n";
        return false;
    }
    const int headers = std::max(2, sources / 10);
    std::string ninja = "rule as\n  command = " + NinjaWord(KYVASM_PROGRAM) +
                        " -t QORB620 -I inc -o build --project --debug $in > /dev/null\n"
                        "rule link\n  command = cd build && " +
                        NinjaWord(ShellLine(link.argv)) + " > /dev/null\n";
    std::string objects;
    for (int i = 0; i < sources; ++i) {
        const int a = i % headers, b = (i + 7) % headers;
        const std::string base = "a" + Number(i);
        ninja += "build build/" + base + ".o build/" + base + ".lis: as src/" + SourceName(i) + " | src/up" +
                 Number(a) + ".inc src/up" + Number(b) + ".inc src/low" + Number(a) + ".inc src/low" + Number(b) +
                 ".inc\n";
        objects += " build/" + base + ".o";
    }
    ninja += "build build/bench.hex: link" + objects + " | lib/libckyv.a lib/libcrtkyv.a lib/libsys.a\n";
    return Write(root / "build.ninja", ninja);
}

// Empties the output folder of what a build makes (objects, listings, image and their records).
void Clean(const fs::path& root) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "build", error))
        fs::remove_all(entry.path(), error);
    fs::remove(root / ".ninja_log", error);
    fs::remove(root / ".ninja_deps", error);
}

constexpr double EditRatioGoal = 1.5;
constexpr int EditGoalFrom = 2000; // smaller projects are dominated by the start of the processes
constexpr double GrowthGoal = 2.2;

// Prints both sides and their ratio (CPU time when `cpuRatio`); the ratio of CPU times.
double PrintSides(qor::bench::TimedSide& ours, qor::bench::TimedSide& peer) {
    qor::bench::PrintSeriesHeader();
    qor::bench::PrintSeries(ours.wall);
    qor::bench::PrintSeries(peer.wall);
    qor::bench::PrintRatio(ours.wall, peer.wall);
    qor::bench::PrintSeries(ours.cpu);
    qor::bench::PrintSeries(peer.cpu);
    return qor::bench::PrintRatio(ours.cpu, peer.cpu);
}

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 5);
    qor::bench::BuildSizes arguments;
    if (!qor::bench::ReadBuildSizes(argc, argv, options, "bench_edit_build", arguments))
        return 2;
    const std::vector<int>& sizes = arguments.sources;
    const bool keep = arguments.keep;
    qor::bench::Goals goals(options);
    const bool ninja = qor::bench::NinjaAtHand();
    goals.Require(ninja, "ninja, the peer, is not on the PATH");
    if (!ninja)
        return goals.ExitCode();
    std::printf("one edited source and a full build, whole processes, alternating runs; wall and CPU times\n");

    // The full build's growth compares two sizes' runs taken side by side, alternating, so
    // that a change in the machine's load between sizes does not pass for growth.
    int previousSources = 0;
    fs::path previousRoot;
    const auto drop = [&](const fs::path& folder, int count) {
        if (folder.empty())
            return;
        if (keep) {
            std::printf("project of %d sources kept in %s\n", count, folder.c_str());
        } else {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    };
    for (const int sources : sizes) {
        const fs::path root = qor::bench::MakeScratchFolder("qorlan-bench-edit");
        if (root.empty())
            return 1;
        const bool ok = Generate(root, sources) && WriteNinjaFile(root, sources);
        goals.Require(ok, "the generated project of " + Number(sources) + " sources");
        if (!ok) {
            drop(root, sources);
            continue;
        }
        const std::string project = (root / "bench.dcp").string();
        const int runs = sources >= 8000 ? std::min(options.runs, 3) : options.runs;

        // Full builds: each run starts from an empty output folder.
        qor::bench::TimedSide fullOurs{"qorbuild full"}, fullPeer{"ninja full"};
        qor::bench::TimedSide fullSmaller{"qorbuild full, " + Number(previousSources) + " sources"};
        std::vector<std::function<void()>> fullSides{[&] {
                                                         Clean(root);
                                                         fullOurs.Run({QORBUILD_PROGRAM, project});
                                                     },
                                                     [&] {
                                                         Clean(root);
                                                         fullPeer.Run({"ninja", "-C", root.string()});
                                                     }};
        if (!previousRoot.empty())
            fullSides.push_back([&] {
                Clean(previousRoot);
                fullSmaller.Run({QORBUILD_PROGRAM, (previousRoot / "bench.dcp").string()});
            });
        qor::bench::Alternate(runs, fullSides);
        // One edited source: each side starts from its own finished build.
        Clean(root);
        qor::bench::RunFigures made;
        qor::bench::RunOnce({QORBUILD_PROGRAM, project}, made, true, true);
        qor::bench::RunOnce({"ninja", "-C", root.string()}, made, false, true);
        qor::bench::TimedSide editOurs{"qorbuild edit"}, editPeer{"ninja edit"};
        const fs::path edited = root / "src" / SourceName(sources / 2);
        int edits = 0;
        const auto edit = [&] {
            // A new text each time, one second apart at least in what the times tell.
            Write(edited, "\t$INCLUDE up0.inc\r\n\tPUBLIC\t_f" + Number(sources / 2) + "\r\n\tSEGMENT\tCODE\r\n_f" +
                              Number(sources / 2) + "\r\n\tADD\tR" + Number(1 + edits++ % 6) + ",R1\r\n\tRET\r\n");
            fs::last_write_time(edited, fs::file_time_type::clock::now() + std::chrono::milliseconds(10 * edits));
        };
        qor::bench::Alternate(runs, {[&] {
                                         edit();
                                         editOurs.Run({QORBUILD_PROGRAM, project});
                                     },
                                     [&] {
                                         edit();
                                         editPeer.Run({"ninja", "-C", root.string()});
                                     }});
        drop(previousRoot, previousSources);

        std::printf("%d sources, full build\n", sources);
        PrintSides(fullOurs, fullPeer);
        goals.Require(fullOurs.wall.ok && fullPeer.wall.ok, "full builds at " + Number(sources) + " sources");
        std::printf("%d sources, one edited source\n", sources);
        const double editRatio = PrintSides(editOurs, editPeer);
        goals.Require(editOurs.wall.ok && editPeer.wall.ok, "edit builds at " + Number(sources) + " sources");
        if (sources >= EditGoalFrom)
            goals.AtMost(editRatio, EditRatioGoal,
                         "qorbuild's CPU time after one edit against ninja's at " + Number(sources) + " sources");
        const double full = fullOurs.cpu.Min();
        const double smaller = previousSources > 0 ? fullSmaller.cpu.Min() : 0;
        if (previousSources > 0 && smaller > 0) {
            qor::bench::PrintSeries(fullSmaller.cpu);
            const double doublings = std::log2(static_cast<double>(sources) / previousSources);
            const double growth = std::pow(full / smaller, 1 / doublings);
            std::printf("  qorbuild's full build grows %.2fx per doubling from %d to %d sources\n", growth,
                        previousSources, sources);
            goals.AtMost(growth, GrowthGoal,
                         "qorbuild's full-build growth per doubling up to " + Number(sources) + " sources");
        }
        previousSources = sources;
        previousRoot = root;
    }
    drop(previousRoot, previousSources);
    return goals.ExitCode();
}
