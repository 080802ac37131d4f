// Optimiser benchmark: a generated compiler output of about 50 000 lines (300 functions of mixed
// size and one of 5 000 lines, locals, loops, calls with pushed arguments, divisions by powers of
// two, timer polls, signed compares, strings in the const area) is loaded, optimised and written as the build does
// it, at levels 0, 2 and 4. Its peer is the assembly of the same written text by the Kyv assembler
// in process, which every build does after the optimiser: at level 0 the optimiser should cost less
// than that. The best of five wall times is printed per level as lines per second, with the peak
// memory. A function of 50, 100 and 200 forward branches shows how level 4 grows with the branch
// count. One function of 1 000, 2 000, 4 000 and 8 000 lines (a large switch or a generated state
// machine) shows how level 2 grows with a function's length, in user CPU time (the machine it runs
// on may be busy): the program fails when the longest takes 2 s or more (median of its runs), or
// when a doubling of the length costs more than 2.3 times the time (the fastest runs compared:
// other programs on the machine only ever slow a run down). Each written text's digest is printed
// so that a change meant to be faster only can be shown to write the same; the words the level-2
// optimisation saves on the compiler-shaped inputs are printed too.
//
// "bench_optimiser --write-inputs FOLDER" writes the generated inputs as .s files instead, so
// that qoroptim's output over them can be compared before and after a change;
// "bench_optimiser --single-function" runs only the growth of one function with its length.
#include "asm/AssembleFile.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "bench/BenchTiming.h"
#include "bench/bench_optimiser/LargeFunction.h"
#include "buildsys/BuildLog.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"
#include "optimiser/COptim.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr int kFunctions = 300;
constexpr int kLargeFunctionLines = 5000;
constexpr size_t kTargetLines = 50000;
constexpr int kGrowthRuns = 7;
constexpr double kLongestSeconds = 2.0;
constexpr double kGrowthPerDoubling = 2.3;
constexpr uint64_t kLargeFunctionSeed = 143;

// One function of about `lines` lines in the compiler's shape.
void AddFunction(std::vector<std::string>& text, std::vector<std::string>& strings, int number, int lines) {
    const std::string name = "f" + std::to_string(number);
    text.push_back("\t.dbfile\tbench.c");
    text.push_back("\t.dbfunc e " + name + " _" + name + " fI");
    text.push_back("_" + name);
    text.push_back("; int v -> BP-1");
    text.push_back("; int w -> BP-2");
    const size_t start = text.size();
    int cLine = number * 100;
    for (int block = 0; text.size() - start + 12 < static_cast<size_t>(lines); ++block) {
        const std::string label = "L" + std::to_string(number * 1000 + block + 1);
        text.push_back("\t.dbline\t" + std::to_string(++cLine));
        text.push_back("; v = v + " + std::to_string(block) + ";");
        text.push_back("\tLXS\tR1,BP-1");
        text.push_back("\tADI\tR1," + std::to_string(block % 200));
        text.push_back("\tSTXS\tR1,BP-1");
        text.push_back(label);
        text.push_back("\tLI\tR2," + std::to_string(block % 7));
        text.push_back("\tCMP\tR1,R2");
        text.push_back("\tJZ\t" + label);
        if (block % 4 == 0) {
            const std::string stringLabel = "L" + std::to_string(900000 + static_cast<int>(strings.size()));
            strings.push_back(stringLabel + "\tDB\t72,105,0");
            text.push_back("\tLI\tR2," + stringLabel);
            text.push_back("\tXPUSH\tR2");
            text.push_back("\tXCALL\t_puts");
        } else {
            text.push_back("\tSBI\tR1,1");
            text.push_back("\tSTXS\tR1,BP-1");
        }
        if (block % 5 == 1) {
            // v = v / 2..256, through the library's division routine.
            text.push_back("\tLXS\tR1,BP-1");
            text.push_back("\tXPUSHI\t" + std::to_string(2 << (block % 8)));
            text.push_back("\tXPUSH\tR1");
            text.push_back("\tXCALL\t__DIV16");
            text.push_back("\tSTXS\tR0,BP-1");
        } else if (block % 5 == 3) {
            // if (_rdt0()) v = 0;
            const std::string skip = "L" + std::to_string(2000000 + number * 1000 + block);
            text.push_back("\tXCALL\t__rdt0");
            text.push_back("\tCPI\tR0,0");
            text.push_back("\tJZ\t" + skip);
            text.push_back("\tLI\tR1,0");
            text.push_back("\tSTXS\tR1,BP-1");
            text.push_back(skip);
        } else if (block % 5 == 4) {
            // if (v < w) w = v;  in the compiler's signed compare: equality first, then operands of
            // different signs by their signs, then the unsigned order.
            const std::string base = "L" + std::to_string(3000000 + number * 1000 + block);
            const std::string skip = base + "0";
            const std::string negative = base + "1";
            const std::string same = base + "2";
            const std::string holds = base + "3";
            text.push_back("\t.dbline\t" + std::to_string(++cLine));
            text.push_back("; if (v < w) w = v;");
            for (const std::string& line : std::vector<std::string>{
                     "\tLXS\tR4,BP-1", "\tLXS\tR5,BP-2", "\tCMP\tR4,R5", "\tJZ\t" + skip, "\tCPI\tR4,0",
                     "\tJS\t" + negative, "\tCPI\tR5,0", "\tJS\t" + skip, "\tSJMP\t" + same, negative, "\tCPI\tR5,0",
                     "\tJNS\t" + holds, same, "\tCMP\tR4,R5", "\tJAE\t" + skip, holds, "\tSTXS\tR4,BP-2", skip})
                text.push_back(line);
        }
    }
    text.push_back("\t.dbline\t" + std::to_string(++cLine));
    text.push_back("\tLXS\tR0,BP-1");
    text.push_back("\tXRET");
    text.push_back("\t.dbend");
}

std::vector<std::string> MakeCompilerOutput() {
    std::vector<std::string> text = {"\tEXTRN\t_puts", "\tEXTRN\t__DIV16"};
    for (int f = 0; f <= kFunctions; ++f)
        text.push_back("\tPUBLIC\t_f" + std::to_string(f));
    text.push_back("\t.area\ttext");
    std::vector<std::string> strings;
    AddFunction(text, strings, 0, kLargeFunctionLines);
    // Sizes cycle from small to large so that the functions together fill the target.
    const size_t perFunction = (kTargetLines - kLargeFunctionLines) / kFunctions;
    for (int f = 1; f <= kFunctions; ++f)
        AddFunction(text, strings, f, static_cast<int>(perFunction / 2 + (perFunction * (f % 5)) / 4));
    text.push_back("\t.area\tconst");
    text.insert(text.end(), strings.begin(), strings.end());
    return text;
}

// One function of `branches` forward branches, each over a block that loads and stores, so
// that the load analysis merges at every label and the register following walks every region.
std::vector<std::string> MakeBranchingFunction(int branches) {
    std::vector<std::string> text = {
        "\tPUBLIC\t_branchy", "\t.area\ttext",   "\t.dbfile\tbranchy.c", "\t.dbfunc e branchy _branchy fI",
        "_branchy",           "; int v -> BP-1", "; int w -> BP-2",      "\t.dbline\t1",
        "\tLI\tR4,0"};
    for (int branch = 1; branch <= branches; ++branch) {
        const std::string label = "L" + std::to_string(branch);
        text.push_back("\tLXS\tR1,BP-1");
        text.push_back("\tCPI\tR1," + std::to_string(branch % 50));
        text.push_back("\tJNZ\t" + label);
        text.push_back("\tLI\tR2," + std::to_string(branch));
        text.push_back("\tADD\tR4,R2");
        text.push_back("\tSTXS\tR2,BP-2");
        text.push_back(label);
    }
    text.push_back("\tLW\tR0,R4");
    text.push_back("\tXRET");
    text.push_back("\t.dbend");
    return text;
}

struct Optimised {
    std::vector<std::string> text;
    int wordsBefore = 0;
    int wordsAfter = 0;
};

Optimised OptimiseCounting(const std::vector<std::string>& input, int level) {
    qor::ManualClock clock;
    qor::BuildLog log(nullptr, qor::BuildListControlId, clock);
    bool failed = false;
    qor::OptimBuildLogReports reports(log, failed);
    qor::OptimOptions options;
    options.level = level;
    options.projectOptimise = 1;
    options.PrepareForBuild(qor::TargetFlagHasLxs);
    qor::COptim optim(options, false, reports, nullptr, {});
    optim.LoadAndAnalyse("bench.s", "bench", input);
    Optimised result;
    optim.OptimizeAndWrite(&input, result.text);
    if (failed)
        std::fprintf(stderr, "the optimiser reported an error at level %d\n", level);
    result.wordsBefore = optim.originalSize;
    result.wordsAfter = optim.resultNewSize;
    return result;
}

std::vector<std::string> Optimise(const std::vector<std::string>& input, int level) {
    return OptimiseCounting(input, level).text;
}

// FNV-1a over the written lines, each with its line end.
uint64_t Digest(const std::vector<std::string>& text) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const std::string& line : text)
        for (const char c : line + "\n") {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001B3ull;
        }
    return hash;
}

double UserCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0;
}

void ReportWordsSaved(const char* what, const std::vector<std::string>& input) {
    const Optimised result = OptimiseCounting(input, 2);
    const int saved = result.wordsBefore - result.wordsAfter;
    std::printf("level 2, %s: %d words before, %d after, %d saved (%.1f%%)\n", what, result.wordsBefore,
                result.wordsAfter, saved, result.wordsBefore > 0 ? 100.0 * saved / result.wordsBefore : 0.0);
}

bool Assemble(const std::string& folder, const std::vector<std::string>& text) {
    qor::HeadlessBuildEnvironment environment;
    environment.target.cpu = qor::FindChipClass("QORA420");
    environment.outputFolder = folder;
    environment.projectFolder = folder;
    environment.keepProgressEvents = false;
    qor::ProgramSymbolDirectory directory;
    qor::SequentialReadCache cache;
    qor::AssembleRequest request;
    request.sourcePath = folder + "bench.s";
    request.sourceLines = &text;
    request.compilerOutput = true;
    request.settings.target = environment.target;
    qor::DiagnosticLines log;
    bool failed = false;
    const qor::AssembleOutcome outcome = qor::AssembleFile(environment, directory, cache, request, log, failed);
    return !failed && outcome.errors == 0;
}

void PrintPeakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
}

struct Timings {
    double min = 0;
    double median = 0;
};

// User CPU time of each run: the figures do not count time the machine gave to others.
Timings TimeRuns(int runs, const std::function<void()>& work) {
    std::vector<double> took;
    for (int run = 0; run < runs; ++run) {
        const double start = UserCpuMilliseconds();
        work();
        took.push_back(UserCpuMilliseconds() - start);
    }
    std::sort(took.begin(), took.end());
    return {took.front(), took[took.size() / 2]};
}

// Level 2 over single functions of doubling length; false when the goals are missed.
bool ReportSingleFunctionGrowth() {
    bool met = true;
    double previous = 0;
    for (int lines : {1000, 2000, 4000, 8000}) {
        const std::vector<std::string> input = qor::bench::MakeLargeFunction(lines, kLargeFunctionSeed);
        std::vector<std::string> written;
        const Timings timings = TimeRuns(kGrowthRuns, [&] { written = Optimise(input, 2); });
        std::printf("level 2, one function of %4d lines: user CPU min %8.2f ms  median %8.2f ms  (%zu lines written, "
                    "digest %016llx)",
                    lines, timings.min, timings.median, written.size(),
                    static_cast<unsigned long long>(Digest(written)));
        if (previous > 0) {
            const double growth = timings.min / previous;
            std::printf("  x%.2f per doubling (fastest runs)", growth);
            if (growth > kGrowthPerDoubling) {
                std::printf(" (goal: at most x%.1f)", kGrowthPerDoubling);
                met = false;
            }
        }
        std::printf("\n");
        previous = timings.min;
        if (lines == 8000 && timings.median >= kLongestSeconds * 1000) {
            std::printf("the 8000-line function takes %.2f s (goal: below %.0f s)\n", timings.median / 1000,
                        kLongestSeconds);
            met = false;
        }
    }
    return met;
}

bool WriteText(const std::filesystem::path& path, const std::vector<std::string>& text) {
    std::ofstream file(path);
    for (const std::string& line : text)
        file << line << '\n';
    file.close();
    if (!file) {
        std::fprintf(stderr, "bench_optimiser: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteInputs(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "bench_optimiser: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    bool written = WriteText(folder / "mixed.s", MakeCompilerOutput());
    for (int branches : {50, 100, 200})
        written =
            WriteText(folder / ("branching" + std::to_string(branches) + ".s"), MakeBranchingFunction(branches)) &&
            written;
    for (int lines : {1000, 2000, 4000, 8000})
        written = WriteText(folder / ("function" + std::to_string(lines) + ".s"),
                            qor::bench::MakeLargeFunction(lines, kLargeFunctionSeed)) &&
                  written;
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0)
        return WriteInputs(argv[2]) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "--single-function") == 0) {
        const bool met = ReportSingleFunctionGrowth();
        ReportWordsSaved("function of 8000 lines", qor::bench::MakeLargeFunction(8000, kLargeFunctionSeed));
        PrintPeakMemory();
        return met ? 0 : 1;
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: bench_optimiser [--write-inputs FOLDER | --single-function]\n");
        return 2;
    }
    const std::vector<std::string> input = MakeCompilerOutput();
    const double lines = static_cast<double>(input.size());
    std::printf("compiler output: %zu lines, %d functions (one of %d lines)\n", input.size(), kFunctions + 1,
                kLargeFunctionLines);
    double levelZero = 0;
    // Untimed runs first: on a busy machine the first level timed otherwise pays alone for the
    // allocator's growth and the caches.
    std::vector<std::string> written;
    for (int level : {0, 2, 4})
        written = Optimise(input, level);
    for (int level : {0, 2, 4}) {
        const double ms = qor::bench::BestOfMilliseconds(kRuns, [&] { written = Optimise(input, level); });
        if (level == 0)
            levelZero = ms;
        std::printf("level %d: %9.2f ms  %12.0f lines/s  (%zu lines written, digest %016llx)\n", level, ms,
                    lines / (ms / 1000.0), written.size(), static_cast<unsigned long long>(Digest(written)));
    }
    // The load analysis and the register following over many forward branches: level 4 time
    // should grow no faster than the branch count squared.
    double fewest = 0;
    for (int branches : {50, 100, 200}) {
        const std::vector<std::string> branching = MakeBranchingFunction(branches);
        const double ms = qor::bench::BestOfMilliseconds(kRuns, [&] { Optimise(branching, 4); });
        if (branches == 50)
            fewest = ms;
        const double growth = ms / fewest;
        const double squared = (branches / 50.0) * (branches / 50.0);
        std::printf("level 4, %3d forward branches: %9.2f ms  (x%.1f of 50 branches; squared: x%.0f)\n", branches, ms,
                    growth, squared);
    }
    const bool growthMet = ReportSingleFunctionGrowth();
    ReportWordsSaved("the compiler output", input);
    ReportWordsSaved("function of 8000 lines", qor::bench::MakeLargeFunction(8000, kLargeFunctionSeed));
    written = Optimise(input, 0);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qorlan-bench-optimiser-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    bool clean = true;
    const double assembly =
        qor::bench::BestOfMilliseconds(kRuns, [&] { clean = Assemble(folder.string() + "/", written) && clean; });
    std::filesystem::remove_all(folder);
    std::printf("peer, assembling the level-0 output in process: %9.2f ms%s\n", assembly,
                clean ? "" : " (with errors)");
    std::printf("level 0 / assembly: %.2f (goal: below 1)\n", levelZero / assembly);
    PrintPeakMemory();
    return clean && growthMet ? 0 : 1;
}
