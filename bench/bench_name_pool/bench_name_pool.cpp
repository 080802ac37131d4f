// Interning cost of the name pool at 1,000 to 1,000,000 names, beside a std::unordered_set of
// strings doing the same job (one stored copy of each distinct name, found again by its text):
// names interned into a fresh pool, then each looked up again in the full pool. Every step
// repeats until it has handled about a million names, so that each figure is long enough to
// time; five runs of each (--runs R), alternating with the peer; memory is what a run added to
// the process.
//
// Goals: look-ups within 1.2x the set's time per name and interning within 2x at every size;
// and the time per name flat: at every size at most 1.5x the smallest size's, measured against
// the set's own growth (at a million names both sides wait on memory for every look-up, so the
// set's time per name grows too; a pool whose cost grows with the names it holds grows faster).
//
//   bench_name_pool [--quick] [--runs R]
//
// Quick mode: 1,000 and 4,000 names, about 20,000 per run, once.
#include "bench/support/BenchHarness.h"
#include "common/NamePool.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The names a run handles (quick mode: fewer).
size_t namesPerRun = 1000000;
constexpr double InternGoal = 2;
constexpr double LookUpGoal = 1.2;
constexpr double GrowthGoal = 1.5;

std::vector<std::string> MakeNames(size_t count) {
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t k = 0; k < count; ++k)
        names.push_back("label_" + std::to_string(k * 7919) + "_L");
    return names;
}

struct SizeFigures {
    size_t names = 0;
    qor::bench::Series intern, internPeer, lookUp, lookUpPeer;
};

// Microseconds per name of the fastest run.
double PerName(const qor::bench::Series& series, size_t names) {
    return series.Min() * 1000.0 / static_cast<double>(names * std::max<size_t>(1, namesPerRun / names));
}

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 5);
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_name_pool [--quick] [--runs R]\n");
        return 2;
    }
    if (options.quick)
        namesPerRun = 20000;
    const std::vector<size_t> sizes =
        options.quick ? std::vector<size_t>{1000, 4000} : std::vector<size_t>{1000, 10000, 100000, 1000000};
    qor::bench::Goals goals(options);
    std::vector<SizeFigures> figures;
    for (const size_t count : sizes) {
        const std::vector<std::string> names = MakeNames(count);
        const size_t repeats = std::max<size_t>(1, namesPerRun / count);
        SizeFigures size;
        size.names = count;
        size.intern.name = "intern into a fresh pool";
        size.internPeer.name = "insert into a fresh set";
        size.lookUp.name = "look up in the pool";
        size.lookUpPeer.name = "look up in the set";
        qor::NamePool full;
        std::unordered_set<std::string> fullSet;
        for (const std::string& name : names) {
            full.Intern(name, true);
            fullSet.insert(name);
        }
        qor::bench::Alternate(options.runs, {[&] {
                                                 size.intern.RunWork([&] {
                                                     bool ok = true;
                                                     for (size_t r = 0; r < repeats; ++r) {
                                                         qor::NamePool pool;
                                                         for (const std::string& name : names)
                                                             ok = pool.Intern(name, true) != nullptr && ok;
                                                     }
                                                     return ok;
                                                 });
                                             },
                                             [&] {
                                                 size.internPeer.RunWork([&] {
                                                     size_t stored = 0;
                                                     for (size_t r = 0; r < repeats; ++r) {
                                                         std::unordered_set<std::string> set;
                                                         for (const std::string& name : names)
                                                             set.insert(name);
                                                         stored += set.size();
                                                     }
                                                     return stored == repeats * names.size();
                                                 });
                                             },
                                             [&] {
                                                 size.lookUp.RunWork([&] {
                                                     const char* first = full.Intern(names[0], true);
                                                     bool ok = true;
                                                     for (size_t r = 0; r < repeats; ++r)
                                                         for (const std::string& name : names)
                                                             ok = full.Intern(name, true) != nullptr && ok;
                                                     return ok && full.Intern(names[0], true) == first;
                                                 });
                                             },
                                             [&] {
                                                 size.lookUpPeer.RunWork([&] {
                                                     size_t found = 0;
                                                     for (size_t r = 0; r < repeats; ++r)
                                                         for (const std::string& name : names)
                                                             found += fullSet.count(name);
                                                     return found == repeats * names.size();
                                                 });
                                             }});
        std::printf("%zu names, %zu times over per run\n", count, repeats);
        qor::bench::PrintSeriesHeader();
        for (const qor::bench::Series* series : {&size.intern, &size.internPeer, &size.lookUp, &size.lookUpPeer})
            qor::bench::PrintSeries(*series);
        const double internRatio = qor::bench::PrintRatio(size.intern, size.internPeer);
        const double lookUpRatio = qor::bench::PrintRatio(size.lookUp, size.lookUpPeer);
        goals.Require(size.intern.ok && size.internPeer.ok && size.lookUp.ok && size.lookUpPeer.ok,
                      "every name stored and found at " + std::to_string(count) + " names");
        goals.AtMost(internRatio, InternGoal, "interning against the set at " + std::to_string(count) + " names");
        goals.AtMost(lookUpRatio, LookUpGoal, "look-ups against the set at " + std::to_string(count) + " names");
        figures.push_back(std::move(size));
    }
    std::printf("time per name (fastest run), and against the first size (ours / the set's):\n");
    const SizeFigures& first = figures.front();
    auto growth = [&](const SizeFigures& size, qor::bench::Series SizeFigures::*series) {
        return PerName(size.*series, size.names) / PerName(first.*series, first.names);
    };
    for (const SizeFigures& size : figures) {
        std::printf("  %7zu names: intern %.3f us (%.2fx / %.2fx), look up %.3f us (%.2fx / %.2fx); the set %.3f us "
                    "and %.3f us\n",
                    size.names, PerName(size.intern, size.names), growth(size, &SizeFigures::intern),
                    growth(size, &SizeFigures::internPeer), PerName(size.lookUp, size.names),
                    growth(size, &SizeFigures::lookUp), growth(size, &SizeFigures::lookUpPeer),
                    PerName(size.internPeer, size.names), PerName(size.lookUpPeer, size.names));
        if (&size == &first)
            continue;
        const std::string at =
            " per name at " + std::to_string(size.names) + " names against the first size's, beside the set's growth";
        goals.AtMost(growth(size, &SizeFigures::intern) / growth(size, &SizeFigures::internPeer), GrowthGoal,
                     "interning" + at);
        goals.AtMost(growth(size, &SizeFigures::lookUp) / growth(size, &SizeFigures::lookUpPeer), GrowthGoal,
                     "look-ups" + at);
    }
    return goals.ExitCode();
}
