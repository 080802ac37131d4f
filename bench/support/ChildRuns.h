// Runs of a program in a process of its own, as the benchmarks time them: the wall time from
// start to exit and the peak resident memory the kernel reports for the process alone, so that
// neither another run's memory nor the benchmark's own counts towards it (see bench_runner).
#pragma once
#include "bench/support/BenchHarness.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qor::bench {

struct RunFigures {
    double seconds = 0;    // the fastest run
    double cpuSeconds = 0; // user and system time of the run with the least of it
    long peakKiB = 0;      // the largest of the runs
    bool ok = true;        // every run started and exited with 0
};

// Runs the program (args[0], looked up on PATH) to its end with standard input from /dev/null;
// the run's wall time and peak resident memory join figures. first: the run is the first of
// its series, so its time replaces what figures held. quiet: the program's standard output and
// error go to /dev/null (a build log that would bury the figures; the exit status still counts).
// folder: where the program runs, when not the benchmark's own working folder.
void RunOnce(std::vector<std::string> args, RunFigures& figures, bool first, bool quiet = false,
             const std::filesystem::path& folder = {});

// A new empty folder under the system's temporary folder, named after the program; empty (and
// the reason printed) when none can be made.
std::filesystem::path MakeScratchFolder(std::string_view program);

// One side of a comparison of whole builds: each run's wall time and, beside it, its CPU time.
struct TimedSide {
    explicit TimedSide(const std::string& name) : wall(name), cpu(name + " CPU") {}
    void Run(const std::vector<std::string>& args);
    Series wall;
    Series cpu;
};

// Whether ninja, the peer of the build benchmarks, is on PATH.
bool NinjaAtHand();

// The arguments the build benchmarks share after the harness's own: --keep and the source counts
// (200 2000 8000 by default, 50 200 in quick mode). False, with the usage printed, for a count
// below two.
struct BuildSizes {
    std::vector<int> sources;
    bool keep = false;
};
bool ReadBuildSizes(int argc, char** argv, const BenchOptions& options, const char* program, BuildSizes& sizes);

} // namespace qor::bench
