// Regular-expression search speed against glibc's regcomp/regexec and std::regex on the same
// 50 MB generated text (build-output and source-like lines): a literal-prefixed pattern, a
// class-led pattern and a back-reference pattern, each searched line by line as find in files
// and the build-output parser do, plus one whole-text search for the literal-prefixed pattern.
// Prints MB/s for each engine and, at the end, the ratio of ours to each of the others. With
// QOR_BENCH_QUICK set the text is 256 KB.
#include "bench/support/BenchHarness.h"
#include "common/RegExp.h"
#include "common/RegExpResult.h"

#include <benchmark/benchmark.h>

#include <regex.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// 262,144 bytes in quick mode, otherwise 52,428,800.
const size_t TextBytes = qor::bench::QuickFromEnvironment() ? size_t{256} << 10 : size_t{50} << 20;

// A half-open range of offsets into Corpus::text, without the newline. Offsets stay right when the
// string moves its storage, where pointers would not.
struct Line {
    size_t begin;
    size_t end;
};

struct Corpus {
    std::string text;
    std::vector<Line> lines;
};

// Built on the first call and shared from then on. The benchmarks fetch it ahead of their timed
// loops, so generating it is not measured.
const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus c;
        const char* words[] = {"int",   "value",   "return",  "static", "the",    "buffer", "count", "for",
                               "if",    "else",    "struct",  "sample", "filter", "gain",   "mix",   "left",
                               "right", "channel", "delay",   "coef",   "state",  "index",  "note",  "block",
                               "frame", "error",   "warning", "src",    "main",   "init",   "table", "rate",
                               "level", "out",     "in",      "x",      "y",      "tmp"};
        const size_t nWords = sizeof words / sizeof words[0];
        uint32_t seed = 0x2545F491u;
        // A xorshift generator: its state must never be zero, or it would return zero for ever.
        // The fixed seed repeats the same text on each run.
        auto next = [&] {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return seed;
        };
        // The last line starts below TextBytes but may end beyond it. The longest possible line is
        // 233 bytes with its newline, so 256 spare bytes keep the string from growing again.
        c.text.reserve(TextBytes + 256);
        while (c.text.size() < TextBytes) {
            const size_t begin = c.text.size();
            // About 5 lines in 1000 hold the text the literal pattern looks for; the others look
            // like a source position followed by 6 to 13 items.
            const uint32_t kind = next() % 1000;
            if (kind < 5) {
                c.text += "kyvbind: undefined reference to ";
                c.text += words[next() % nWords];
                c.text += "_";
                c.text += words[next() % nWords];
            } else {
                c.text += "src/";
                c.text += words[next() % nWords];
                c.text += ".c:" + std::to_string(next() % 2000) + ": ";
                const int count = 6 + static_cast<int>(next() % 8);
                for (int i = 0; i < count; ++i) {
                    // Values 0 to 2 give a decimal number such as 42.317 for the class pattern, 3
                    // gives two words with a space between, and the rest a single word. The
                    // back-reference pattern matches where chance puts the same word twice in a
                    // row.
                    const uint32_t w = next() % 100;
                    if (w < 3)
                        c.text += std::to_string(next() % 100) + "." + std::to_string(next() % 1000);
                    else if (w < 4 && i > 0)
                        c.text += words[next() % nWords] + std::string(" ") + words[next() % nWords];
                    else
                        c.text += words[next() % nWords];
                    // A comma keeps equal neighbours from matching the back-reference pattern,
                    // which wants exactly one space: "gain gain" matches and "gain, gain" does
                    // not.
                    c.text += i + 1 < count ? (next() % 5 == 0 ? ", " : " ") : ";";
                }
            }
            // Recorded before the newline is added, so that end leaves it out.
            c.lines.push_back({begin, c.text.size()});
            c.text += '\n';
        }
        return c;
    }();
    return c;
}

struct Pattern {
    // Becomes part of the benchmark's name, as in lines/literal/qor. The table in main spells
    // these names out again, so a rename has to be made in both places.
    const char* name;
    const char* ours;  // the same pattern in each engine's syntax
    const char* posix; // extended syntax with GNU \w and \b
    const char* ecma;
};

// The literal pattern must stay first, because the whole-text benchmarks take Patterns[0].
const Pattern Patterns[] = {
    {"literal", "undefined reference to (\\w+)", "undefined reference to (\\w+)", "undefined reference to (\\w+)"},
    {"class", "[0-9]+\\.[0-9]+", "[0-9]+\\.[0-9]+", "[0-9]+\\.[0-9]+"},
    {"backref", "\\b(\\w+) \\1\\b", "\\b(\\w+) \\1\\b", "\\b(\\w+) \\1\\b"},
};

// The byte count covers all iterations, and the library turns it into the bytes_per_second counter
// that RatioReporter reads. The matches are those of the last iteration, shown so that the
// engines' results can be compared.
void report(benchmark::State& state, size_t bytes, long matches) {
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * static_cast<int64_t>(state.iterations()));
    state.counters["matches"] = static_cast<double>(matches);
}

void OursLines(benchmark::State& state, const Pattern* p) {
    const Corpus& c = corpus();
    qor::RegExp re;
    if (!re.Compile(p->ours)) {
        // A skipped benchmark reports no rate, so main leaves this pattern out of its ratio table.
        state.SkipWithError(re.getLastError());
        return;
    }
    qor::RegExpResult result;
    long matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const Line& l : c.lines)
            matches += result.Evaluate(re.getProgram(), c.text.data() + l.begin, nullptr, c.text.data() + l.end);
    }
    report(state, c.text.size(), matches);
}

void GlibcLines(benchmark::State& state, const Pattern* p) {
    const Corpus& c = corpus();
    regex_t re;
    if (regcomp(&re, p->posix, REG_EXTENDED) != 0) {
        state.SkipWithError("regcomp failed");
        return;
    }
    long matches = 0;
    regmatch_t m[2];
    for (auto _ : state) {
        matches = 0;
        for (const Line& l : c.lines) {
            // With REG_STARTEND, m[0] carries the range to search in, since a line has no
            // terminating null. A line at 100 to 160 is passed as 0 to 60 from its own start. A
            // match overwrites m[0], so it is set again for each line.
            m[0].rm_so = 0;
            m[0].rm_eo = static_cast<regoff_t>(l.end - l.begin);
            // regexec returns 0 for a match, so this counts matching lines, not the matches within
            // them.
            matches += regexec(&re, c.text.data() + l.begin, 2, m, REG_STARTEND) == 0;
        }
    }
    regfree(&re);
    report(state, c.text.size(), matches);
}

void StdLines(benchmark::State& state, const Pattern* p) {
    const Corpus& c = corpus();
    // Compiled outside the timed loop, as in the other engines' versions, with std::regex's
    // default ECMAScript grammar.
    const std::regex re(p->ecma);
    std::cmatch m;
    long matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const Line& l : c.lines)
            matches += std::regex_search(c.text.data() + l.begin, c.text.data() + l.end, m, re);
    }
    report(state, c.text.size(), matches);
}

// One search over a whole text whose only match is on its last line.
const std::string& wholeText(size_t bytes) {
    // One text is kept per size. References into a std::map stay valid when entries are added, so
    // callers may hold on to theirs.
    static std::map<size_t, std::string> texts;
    std::string& t = texts[bytes];
    if (t.empty()) {
        const Corpus& c = corpus();
        // The cut may fall inside a line; the sentence appended below then continues that line.
        t = c.text.substr(0, bytes);
        size_t at = 0;
        // Changing the first letter hides each earlier occurrence from the literal pattern without
        // changing the length. An engine then has to pass over the whole text before it reaches
        // the match at the end.
        while ((at = t.find("undefined", at)) != std::string::npos)
            t[at] = 'U';
        t += "kyvbind: undefined reference to gain_table\n";
    }
    return t;
}

void OursWhole(benchmark::State& state, const Pattern* p) {
    const std::string& t = wholeText(TextBytes);
    qor::RegExp re;
    re.Compile(p->ours);
    qor::RegExpResult result;
    long matches = 0;
    for (auto _ : state)
        matches = result.Evaluate(re.getProgram(), t.data(), nullptr, t.data() + t.size());
    report(state, t.size(), matches);
}

void GlibcWhole(benchmark::State& state, const Pattern* p) {
    const std::string& t = wholeText(TextBytes);
    regex_t re;
    regcomp(&re, p->posix, REG_EXTENDED);
    regmatch_t m[2];
    long matches = 0;
    for (auto _ : state) {
        // The previous iteration's match has replaced this range with its own offsets; without the
        // reset the next search would cover only the matched words.
        m[0].rm_so = 0;
        m[0].rm_eo = static_cast<regoff_t>(t.size());
        matches = regexec(&re, t.data(), 2, m, REG_STARTEND) == 0;
    }
    regfree(&re);
    report(state, t.size(), matches);
}

void StdWhole(benchmark::State& state, const Pattern* p) {
    const std::string& t = wholeText(TextBytes);
    const std::regex re(p->ecma);
    std::cmatch m;
    long matches = 0;
    for (auto _ : state)
        matches = std::regex_search(t.data(), t.data() + t.size(), m, re);
    report(state, t.size(), matches);
}

// Keeps each run's MB/s for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    // Stores the rates, then hands the runs to the base class, which prints the usual table. A
    // later run with the same name replaces the earlier rate.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The counter is missing for a run that was skipped with an error.
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Taken by reference because the registered benchmarks keep the address and use it only once
    // they run. A copy made by the loop would be gone by then.
    for (const Pattern& p : Patterns) {
        benchmark::RegisterBenchmark((std::string("lines/") + p.name + "/qor").c_str(), OursLines, &p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("lines/") + p.name + "/glibc").c_str(), GlibcLines, &p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("lines/") + p.name + "/std").c_str(), StdLines, &p)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("whole/literal/qor", OursWhole, &Patterns[0])->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("whole/literal/glibc", GlibcWhole, &Patterns[0])->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("whole/literal/std", StdWhole, &Patterns[0])->Unit(benchmark::kMillisecond);

    // Takes the library's own flags out of argv, among them the filter that chooses which
    // benchmarks run.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-16s %12s %12s %12s %10s %10s\n", "search", "qor MB/s", "glibc MB/s", "std MB/s", "qor/glibc",
                "qor/std");
    for (const char* mode : {"lines/literal", "lines/class", "lines/backref", "whole/literal"}) {
        const std::string m = mode;
        // A name that did not run gives 0, the value operator[] creates.
        const double q = reporter.rates[m + "/qor"];
        const double g = reporter.rates[m + "/glibc"];
        const double s = reporter.rates[m + "/std"];
        if (q == 0.0)
            continue;
        // Above 1 our engine is faster: 800 MB/s against 400 gives 2.00. An engine without a rate
        // shows 0.00 instead of a division by zero.
        std::printf("%-16s %12.1f %12.1f %12.1f %10.2f %10.2f\n", mode, q, g, s, g > 0 ? q / g : 0.0,
                    s > 0 ? q / s : 0.0);
    }
    return 0;
}
