// Optimiser benchmark, with two goals, each judged (a miss prints MISSED and the program exits 1):
//
// 1. Time linear in a function's length at every level: one function in the compiler's shape (a
//    large switch or a generated state machine) of 4 000, 8 000, 16 000, 32 000 and 64 000 lines is
//    loaded, optimised and written as the build does it at levels -1 (every pass on), 0, 1, 2, 3
//    and 4, and at level 2 following registers over the whole function (--scope 1); each doubling
//    of the length may cost at most 2.3 times the time.
// 2. A file of 2 400 small functions at level 2 costs at most twice what the Kyv assembler takes to
//    assemble the same text in process, as kyvasm --compiler-output and every build do; level 0
//    is printed beside it.
//
// Times are CPU times (user and system). Goal 1 runs qoroptim as a whole process, each size
// alternating with the next so that both sides of a doubling meet the same load, and judges the
// median of the rounds' ratios; goal 2 runs in this process, its sides alternating, and judges the
// fastest runs: other programs on a busy machine only ever make a run slower. Each written text's digest is printed, so
// that a change meant to be faster only can be shown to write the same.
//
//   bench_optimiser [--quick] [--runs N] [--goal-scale K]
//     --quick          small sizes and one run, goals printed but not judged (ctest)
//   bench_optimiser --write-inputs FOLDER
//     writes the generated inputs as .s files instead, so that qoroptim's output over them can be
//     compared before and after a change.
#include "asm/AssembleFile.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "bench/bench_optimiser/LargeFunction.h"
#include "bench/support/BenchHarness.h"
#include "bench/support/ChildRuns.h"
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

constexpr double kGrowthPerDoubling = 2.3;
constexpr double kSmallFunctionsAgainstAssembly = 2.0;
constexpr uint64_t kSeed = 143;
constexpr int kSmallFunctions = 2400;
constexpr int kSmallFunctionLines = 14;

struct Optimised {
    std::vector<std::string> text;
    bool failed = false;
};

// A level, and the register-following scope when it is asked for instead of the level's own
// (qoroptim --scope).
struct Setting {
    int level = 2;
    int scope = -1;

    std::string Name() const {
        return "level " + std::to_string(level) + (scope < 0 ? "" : ", scope " + std::to_string(scope));
    }
};

Optimised Optimise(const std::vector<std::string>& input, Setting setting) {
    qor::ManualClock clock;
    qor::BuildLog log(nullptr, qor::BuildListControlId, clock);
    Optimised result;
    qor::OptimBuildLogReports reports(log, result.failed);
    qor::OptimOptions options;
    options.level = setting.level;
    options.projectOptimise = 1;
    options.PrepareForBuild(qor::TargetFlagHasLxs);
    if (setting.scope >= 0)
        options.scope = setting.scope;
    qor::COptim optim(options, false, reports, nullptr, {});
    optim.LoadAndAnalyse("bench.s", "bench", input);
    optim.OptimizeAndWrite(&input, result.text);
    return result;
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

double CpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One run of work into the series, timed in CPU milliseconds (the series' memory figure is the
// resident set's growth, as the harness measures it).
void RunCpu(qor::bench::Series& series, const std::function<bool()>& work) {
    double took = 0;
    series.RunWork([&] {
        const double start = CpuMilliseconds();
        const bool ok = work();
        took = CpuMilliseconds() - start;
        return ok;
    });
    series.ms.back() = took;
}

// The settings as qoroptim's arguments.
std::vector<std::string> SettingArguments(Setting setting) {
    std::vector<std::string> arguments{"--level", std::to_string(setting.level)};
    if (setting.scope >= 0)
        arguments.insert(arguments.end(), {"--scope", std::to_string(setting.scope)});
    return arguments;
}

// FNV-1a over a written file's bytes; 0 when it cannot be read.
uint64_t FileDigest(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c; file.get(c);) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// One size of one setting: qoroptim over the size's input, its output and CPU times kept.
struct SizedRuns {
    SizedRuns(const std::string& name, std::filesystem::path in, std::filesystem::path out)
        : side(name), input(std::move(in)), output(std::move(out)) {}
    qor::bench::TimedSide side;
    std::filesystem::path input;
    std::filesystem::path output;

    void Run(Setting setting) {
        std::vector<std::string> arguments{QOROPTIM_PROGRAM};
        for (const std::string& argument : SettingArguments(setting))
            arguments.push_back(argument);
        arguments.insert(arguments.end(), {"-o", output.string(), input.string()});
        side.Run(arguments);
    }
};

bool WriteText(const std::filesystem::path& path, const std::vector<std::string>& text);

// The median over the rounds of one run of each side of the ratio of their CPU times: the two
// runs of a round meet the same load, and one lucky or unlucky run does not decide.
double RoundRatioMedian(const qor::bench::Series& larger, const qor::bench::Series& smaller) {
    std::vector<double> ratios;
    for (size_t run = 0; run < larger.ms.size() && run < smaller.ms.size(); ++run)
        if (smaller.ms[run] > 0)
            ratios.push_back(larger.ms[run] / smaller.ms[run]);
    if (ratios.empty())
        return 0;
    std::sort(ratios.begin(), ratios.end());
    const size_t middle = ratios.size() / 2;
    return ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
}

// Goal 1: every level over one function of doubling length. Each doubling is judged from the two
// sizes' runs taken alternately, one of each per round, so that a change in the machine's load
// between the sizes does not pass for growth; each run is a whole qoroptim process (loading, every
// pass, writing).
void JudgeGrowth(const qor::bench::BenchOptions& options, qor::bench::Goals& goals) {
    const std::vector<int> sizes =
        options.quick ? std::vector<int>{1000, 2000} : std::vector<int>{4000, 8000, 16000, 32000, 64000};
    const std::vector<Setting> settings = options.quick ? std::vector<Setting>{{0}, {2}, {4}, {2, 1}}
                                                        : std::vector<Setting>{{-1}, {0}, {1}, {2}, {3}, {4}, {2, 1}};
    const std::filesystem::path folder = qor::bench::MakeScratchFolder("qorlan-bench-optimiser");
    goals.Require(!folder.empty(), "a scratch folder for the inputs and outputs");
    if (folder.empty())
        return;
    std::vector<std::filesystem::path> inputs;
    bool written = true;
    for (const int lines : sizes) {
        inputs.push_back(folder / ("function" + std::to_string(lines) + ".s"));
        written = WriteText(inputs.back(), qor::bench::MakeLargeFunction(lines, kSeed)) && written;
    }
    goals.Require(written, "the generated inputs written");
    std::printf("one function of %d to %d lines: whole qoroptim processes, each size alternating with the next, "
                "CPU ms\n",
                sizes.front(), sizes.back());
    for (const Setting& setting : settings) {
        for (size_t k = 1; k < sizes.size() && written; ++k) {
            const auto runs = [&](size_t at) {
                return SizedRuns(setting.Name() + ", " + std::to_string(sizes[at]) + " lines", inputs[at],
                                 folder / ("out" + std::to_string(sizes[at]) + ".s"));
            };
            SizedRuns smaller = runs(k - 1);
            SizedRuns larger = runs(k);
            qor::bench::Alternate(options.runs, {[&] { smaller.Run(setting); }, [&] { larger.Run(setting); }});
            qor::bench::PrintSeriesHeader();
            qor::bench::PrintSeries(smaller.side.cpu);
            qor::bench::PrintSeries(larger.side.cpu);
            std::printf("    %d lines written with digest %016llx\n", sizes[k],
                        static_cast<unsigned long long>(FileDigest(larger.output)));
            goals.Require(smaller.side.cpu.ok && larger.side.cpu.ok,
                          larger.side.cpu.name + " optimised without an error");
            const auto ratio = [](double larger, double smaller) { return smaller > 0 ? larger / smaller : 0; };
            const double growth = RoundRatioMedian(larger.side.cpu, smaller.side.cpu);
            std::printf("    %.2fx per doubling, the median of the rounds' ratios (the fastest runs %.2fx, the "
                        "medians %.2fx)\n",
                        growth, ratio(larger.side.cpu.Min(), smaller.side.cpu.Min()),
                        ratio(larger.side.cpu.Median(), smaller.side.cpu.Median()));
            goals.AtMost(growth, kGrowthPerDoubling,
                         setting.Name() + ", " + std::to_string(sizes[k - 1]) + " to " + std::to_string(sizes[k]) +
                             " lines, time per doubling");
        }
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

// Goal 2: many small functions against the assembly of the same text.
void JudgeSmallFunctions(const qor::bench::BenchOptions& options, qor::bench::Goals& goals) {
    const int functions = options.quick ? 200 : kSmallFunctions;
    const std::vector<std::string> input = qor::bench::MakeSmallFunctions(functions, kSmallFunctionLines, kSeed);
    std::printf("%d functions of about %d lines (%zu lines), CPU ms\n", functions, kSmallFunctionLines, input.size());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qorlan-bench-optimiser-" + std::to_string(getpid()));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    goals.Require(!error, "a scratch folder for the assembler's listing and object");
    if (error)
        return;
    qor::bench::Series levelTwo("optimiser, level 2");
    qor::bench::Series levelZero("optimiser, level 0");
    qor::bench::Series assembly("Kyv assembler, the same text");
    std::vector<std::string> written;
    qor::bench::Alternate(options.runs,
                          {[&] {
                               RunCpu(levelTwo, [&] {
                                   Optimised result = Optimise(input, {2});
                                   written = std::move(result.text);
                                   return !result.failed;
                               });
                           },
                           [&] { RunCpu(levelZero, [&] { return !Optimise(input, {0}).failed; }); },
                           [&] { RunCpu(assembly, [&] { return Assemble(folder.string() + "/", input); }); }});
    std::filesystem::remove_all(folder, error);
    qor::bench::PrintSeriesHeader();
    for (const qor::bench::Series* series : {&levelTwo, &levelZero, &assembly})
        qor::bench::PrintSeries(*series);
    std::printf("level 2 written: %zu lines, digest %016llx\n", written.size(),
                static_cast<unsigned long long>(Digest(written)));
    std::printf("level 0 against the assembler:\n");
    qor::bench::PrintRatio(levelZero, assembly);
    std::printf("level 2 against the assembler:\n");
    const double ratio = qor::bench::PrintRatio(levelTwo, assembly);
    goals.Require(levelTwo.ok && levelZero.ok && assembly.ok, "every side did its work (the input assembles)");
    goals.AtMost(ratio, kSmallFunctionsAgainstAssembly,
                 std::to_string(functions) + " small functions at level 2 against the assembler on the same text");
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
    bool written =
        WriteText(folder / "small.s", qor::bench::MakeSmallFunctions(kSmallFunctions, kSmallFunctionLines, kSeed));
    for (int lines : {4000, 8000, 16000, 32000, 64000})
        written = WriteText(folder / ("function" + std::to_string(lines) + ".s"),
                            qor::bench::MakeLargeFunction(lines, kSeed)) &&
                  written;
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0)
        return WriteInputs(argv[2]) ? 0 : 1;
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 5);
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_optimiser [--quick] [--runs N] [--goal-scale K] | --write-inputs FOLDER\n");
        return 2;
    }
    qor::bench::Goals goals(options);
    JudgeSmallFunctions(options, goals);
    JudgeGrowth(options, goals);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the process: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return goals.ExitCode();
}
