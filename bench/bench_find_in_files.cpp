// Find in Files over 200 generated files of 5,000 lines each: a plain search ignoring case, a
// plain search with match case, a whole-word search and a regular-expression search, each beside
// a plain std::string::find loop over the same lines (the least any search must do). With
// QOR_BENCH_QUICK set there are 10 files.
#include "bench/support/BenchHarness.h"
#include "common/FindInFilesSearch.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The full corpus is 200 * 5000 = 1,000,000 lines, the quick one 50,000.
const int Files = qor::bench::QuickFromEnvironment() ? 10 : 200;
constexpr int LinesPerFile = 5000;

// The corpus is built on the first call and then shared. Callers fetch it before their timed loop,
// so building it is not measured.
const std::vector<std::vector<std::string>>& Corpus() {
    static const std::vector<std::vector<std::string>> files = [] {
        const char* words[] = {"int",  "value", "return", "static", "buffer", "count", "gain",  "mix",
                               "left", "right", "delay",  "coef",   "state",  "index", "block", "frame"};
        // A fixed seed makes the same text on every run, which keeps results comparable. It must
        // not be zero, because the shifts and XORs below would then yield zero forever.
        uint32_t seed = 0x9E3779B9u;
        auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return seed;
        };
        std::vector<std::vector<std::string>> all(Files);
        for (auto& lines : all) {
            lines.reserve(LinesPerFile);
            for (int i = 0; i < LinesPerFile; ++i) {
                std::string line = "    ";
                // The remainder is 0 to 7, so a line has 3 to 10 words.
                const int count = 3 + static_cast<int>(next() % 8);
                for (int w = 0; w < count; ++w) {
                    line += words[next() % (sizeof words / sizeof words[0])];
                    line += (next() % 4 == 0) ? " = " : " ";
                }
                // About one line in 500 gets the searched name, some 2,000 in the full corpus. The
                // bare word mix is far more common, at about a third of the lines.
                if (next() % 500 == 0)
                    line += "mix_Target(left);";
                lines.push_back(std::move(line));
            }
        }
        return all;
    }();
    return files;
}

void Search(benchmark::State& state, const char* text, bool matchCase, bool wholeWord) {
    const auto& files = Corpus();
    std::vector<std::string> results;
    for (auto _ : state) {
        // A new search is made on each pass, so the cost of Begin preparing the text is timed with
        // the scan.
        qor::FindInFilesSearch search(results);
        std::string error;
        if (!search.Begin(text, matchCase, wholeWord, error))
            state.SkipWithError(error.c_str());
        for (const auto& lines : files)
            search.SearchFile(lines, "file.c");
        benchmark::DoNotOptimize(search.HitLines());
    }
    // Items are lines, so the reported rates compare directly with those of PlainFindLoop.
    state.SetItemsProcessed(state.iterations() * Files * LinesPerFile);
}

// Each line adds at most one hit, since find stops at the first match.
void PlainFindLoop(benchmark::State& state) {
    const auto& files = Corpus();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& lines : files)
            for (const std::string& line : lines)
                hits += line.find("mix_Target") != std::string::npos;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * Files * LinesPerFile);
}

// The corpus spells it mix_Target, so this lower-case text matches only when case is ignored.
void PlainIgnoringCase(benchmark::State& state) {
    Search(state, "mix_target", false, false);
}
void PlainMatchCase(benchmark::State& state) {
    Search(state, "mix_Target", true, false);
}
void WholeWord(benchmark::State& state) {
    Search(state, "mix", true, true);
}
// Both flags are the same as in PlainIgnoringCase, so only the enclosing slashes can mark this
// text as an expression. It fits "mix_Target(" with T as the capital and "arget" as the small
// letters.
void RegularExpression(benchmark::State& state) {
    Search(state, "/mix_[A-Z][a-z]+\\(/", false, false);
}

} // namespace

BENCHMARK(PlainFindLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainIgnoringCase)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainMatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeWord)->Unit(benchmark::kMillisecond);
BENCHMARK(RegularExpression)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
