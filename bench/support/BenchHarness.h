// What every benchmark prints and how it ends. Each side of a comparison (our code, and the
// peer that does the same work the fastest honest way) runs several times; each side's line
// shows the fastest and the median run and the highest memory one run needed, and the
// comparison line their ratios. A benchmark states its goals; a missed goal makes it exit 1, so
// that a figure nobody reads still fails somewhere.
//
// Quick mode (--quick, or QOR_BENCH_QUICK set to anything but 0) is for CI: small sizes and one
// run, so that every benchmark is built and run end to end. Its figures are printed but its
// goals are not judged: small sizes in a sanitizer build measure nothing a user meets. A failed
// side (wrong output, a peer that exits non-zero) fails in either mode. --goal-scale K
// multiplies every goal's limit by K and has the goals judged in quick mode too: 0 makes every
// goal missed, which shows that a miss fails the run.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qor::bench {

struct BenchOptions {
    bool quick = false;
    int runs = 5;
    bool judgeGoals = true;
    double goalScale = 1;
};

// Quick mode set by the environment alone (for the Google Benchmark programs, whose arguments
// are the library's).
bool QuickFromEnvironment();

// Reads --quick, --runs N and --goal-scale K from the arguments and removes them, so that each
// benchmark parses only its own; the environment variable sets quick mode too. Quick mode runs
// once.
BenchOptions ReadBenchOptions(int& argc, char** argv, int defaultRuns = 5);

// The runs of one side.
struct Series {
    Series() = default;
    explicit Series(std::string seriesName) : name(std::move(seriesName)) {}

    std::string name;
    std::vector<double> ms; // each run's wall time
    long peakKiB = 0;       // the most memory one run held (see the Measure functions)
    bool ok = true;         // every run did its work

    double Min() const;
    double Median() const;

    // One run of work in this process. Its memory is what the process's resident set grew to
    // above what it held before the run (the kernel's high-water mark, reset before each run).
    void RunWork(const std::function<bool()>& work);
    // One run of a whole program (args[0] looked up on PATH), standard input from /dev/null,
    // in folder when one is given; quiet sends its output to /dev/null. Its memory is the
    // child's own peak resident set.
    void RunProcess(const std::vector<std::string>& args, bool quiet = true, const std::filesystem::path& folder = {});
};

Series MeasureWork(const std::string& name, int runs, const std::function<bool()>& work);

// Runs the sides in turn, one run of each per round, so that a burst of load on a shared
// machine falls on both alike.
void Alternate(int runs, const std::vector<std::function<void()>>& sides);

// "name  min  median  peak" lines; the header first.
void PrintSeriesHeader(const char* unit = "ms");
void PrintSeries(const Series& series);
// The ratios of ours to the peer: fastest, median and memory. Returns the fastest runs' ratio
// (0 when either side failed).
double PrintRatio(const Series& ours, const Series& peer);

// The goals a benchmark states, judged unless in quick mode.
class Goals {
public:
    explicit Goals(const BenchOptions& options) : judged_(options.judgeGoals), scale_(options.goalScale) {}
    // The goal that value (a ratio, or a time in the benchmark's unit) be positive and at most
    // limit: prints the text, the value and the limit with "met" or "MISSED" (or "not judged in
    // quick mode"). A value of 0 or less (a side that gave no figure) misses.
    void AtMost(double value, double limit, const std::string& text);
    // A side that did not do its work fails the run in any mode.
    void Require(bool ok, const std::string& what);
    // 0 when every goal was met and every side worked; prints a last line saying why not.
    int ExitCode() const;

private:
    bool judged_;
    double scale_;
    int missed_ = 0;
    int failed_ = 0;
};

} // namespace qor::bench
