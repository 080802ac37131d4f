/*
 * Times repeated runs of a piece of work or of a child process and turns them into printed lines,
 * ratios and an exit code. Each run appends one time to a Series, can raise its peak and can clear
 * its ok flag but not set it again; the printing functions read the fastest and the median from
 * those times. Goals counts misses and failures as a benchmark states them, and ExitCode reads the
 * counts, so it belongs after the last goal. ReadBenchOptions comes first, since it takes the
 * harness's own arguments out of argv and decides whether goals are judged.
 */
#include "bench/support/BenchHarness.h"

#include "bench/support/ChildRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace qor::bench {
namespace {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
long StatusKiB(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The field name must stand at the start of the line; strtol skips the blanks after it and
    // stops before the unit.
    while (std::getline(status, line))
        if (line.compare(0, field.size(), field) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return 0;
}

// Lowers the kernel's high-water mark of the resident set to the present resident set.
void ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

} // namespace

bool QuickFromEnvironment() {
    const char* quick = std::getenv("QOR_BENCH_QUICK");
    // Unset, empty and exactly "0" leave quick mode off; other text, "no" included, turns it on.
    return quick && *quick && std::strcmp(quick, "0") != 0;
}

BenchOptions ReadBenchOptions(int& argc, char** argv, int defaultRuns) {
    BenchOptions options;
    options.runs = defaultRuns;
    options.quick = QuickFromEnvironment();
    bool scaled = false;
    // The next slot for an argument that stays. It never passes i, so argv can be compacted in
    // place.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            options.quick = true;
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is no number, which becomes one run. A trailing --runs
            // without a value falls through to the last branch and stays in argv.
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--goal-scale") == 0 && i + 1 < argc) {
            options.goalScale = std::max(0.0, std::atof(argv[++i]));
            scaled = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    // Done after the loop so that quick mode wins over --runs in whichever order they came.
    if (options.quick)
        options.runs = 1;
    // --quick alone is not judged; --quick --goal-scale 2 is, against doubled limits.
    options.judgeGoals = !options.quick || scaled;
    return options;
}

double Series::Min() const {
    return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end());
}

double Series::Median() const {
    if (ms.empty())
        return 0;
    // Sorts a copy, so ms keeps the order of the runs. Times 4, 1, 3, 2 sort to 1, 2, 3, 4 and
    // give (2 + 3) / 2 = 2.5.
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

void Series::RunWork(const std::function<bool()>& work) {
    // The mark is reset before the baseline is read, or an earlier run's peak would count here.
    // With 50000 KiB held before and a mark of 62000 after, the run adds 12000.
    ResetPeakResident();
    const long before = StatusKiB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const bool done = work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    peakKiB = std::max(peakKiB, StatusKiB("VmHWM:") - before);
    ok = ok && done;
}

void Series::RunProcess(const std::vector<std::string>& args, bool quiet, const std::filesystem::path& folder) {
    RunFigures figures;
    // The figures are new for each run, so first is true and every run's own time reaches ms. A
    // run without a report adds 0 ms and clears ok.
    RunOnce(args, figures, true, quiet, folder);
    ms.push_back(figures.seconds * 1000);
    peakKiB = std::max(peakKiB, figures.peakKiB);
    ok = ok && figures.ok;
}

Series MeasureWork(const std::string& name, int runs, const std::function<bool()>& work) {
    Series series(name);
    for (int run = 0; run < runs; ++run)
        series.RunWork(work);
    return series;
}

void Alternate(int runs, const std::vector<std::function<void()>>& sides) {
    for (int run = 0; run < runs; ++run)
        for (const std::function<void()>& side : sides)
            side();
}

void PrintSeriesHeader(const char* unit) {
    std::printf("  %-36s %5s %11s %11s %12s\n", "", "runs", (std::string("min ") + unit).c_str(),
                (std::string("median ") + unit).c_str(), "peak memory");
}

void PrintSeries(const Series& series) {
    std::printf("  %-36s %5zu %11.2f %11.2f %8.1f MiB%s\n", series.name.c_str(), series.ms.size(), series.Min(),
                series.Median(), static_cast<double>(series.peakKiB) / 1024.0, series.ok ? "" : "  FAILED");
    std::fflush(stdout);
}

double PrintRatio(const Series& ours, const Series& peer) {
    // A series without runs is still ok but has a minimum of 0, so the times are checked too
    // before they divide.
    if (!ours.ok || !peer.ok || peer.Min() <= 0 || peer.Median() <= 0) {
        std::printf("  %s / %s: no ratio (a side failed)\n", ours.name.c_str(), peer.name.c_str());
        return 0;
    }
    const double fastest = ours.Min() / peer.Min();
    // A peer that grew by nothing has a peak of 0, so the memory ratio divides by at least 1 KiB.
    std::printf("  %s / %s: %.2fx (fastest), %.2fx (median), memory %.2fx\n", ours.name.c_str(), peer.name.c_str(),
                fastest, ours.Median() / peer.Median(),
                static_cast<double>(ours.peakKiB) / static_cast<double>(std::max(1L, peer.peakKiB)));
    std::fflush(stdout);
    return fastest;
}

void Goals::AtMost(double value, double limit, const std::string& text) {
    // A limit of 1.5 with a scale of 2 allows 3.0. A scale of 0 allows nothing, because the value
    // must also be above 0.
    const double scaled = limit * scale_;
    const bool met = value > 0 && value <= scaled;
    const char* verdict = !judged_ ? "not judged in quick mode" : met ? "met" : "MISSED";
    std::printf("goal: %s: %.2f (at most %.2f): %s\n", text.c_str(), value, scaled, verdict);
    std::fflush(stdout);
    if (judged_ && !met)
        ++missed_;
}

void Goals::Require(bool ok, const std::string& what) {
    if (ok)
        return;
    std::printf("FAILED: %s\n", what.c_str());
    std::fflush(stdout);
    ++failed_;
}

int Goals::ExitCode() const {
    if (failed_ > 0)
        std::printf("%d side%s failed\n", failed_, failed_ == 1 ? "" : "s");
    if (missed_ > 0)
        std::printf("%d goal%s missed\n", missed_, missed_ == 1 ? "" : "s");
    return failed_ > 0 || missed_ > 0 ? 1 : 0;
}

} // namespace qor::bench
