// Assembler throughput as a user meets it: for each size, one generated Kyv source of
// compiler-output shape (no include files) is assembled through the build's assemble step,
// and an x86-64 source with the same number of each kind of line by GNU as. Each assembly runs
// in a process of its own, five times unless --runs says otherwise, the two assemblers
// alternating (the fastest of a few runs still moves by some percent on a busy machine); the
// figures are the fastest and median times, lines per second of the fastest, the largest peak
// memory of the runs, the ratios against GNU as, and how the time grows from one size to the
// next.
//
// First the start-up: the kyvasm program and GNU as each assemble an empty source, 20 runs each
// (quick mode: 3), as a build pays it for every small source.
//
// Goals: kyvasm's start-up within 2x GNU as's; within 2x GNU as's time at every size, and from
// 500,000 lines on within its time and 1.2x its peak memory.
//
//   bench_asm [--quick] [--lines N]... [--runs R] [--chip NAME] [--keep]
//
// Quick mode: 5,000 lines, once.
//
// The default sizes are 50,000, 500,000 and 2,000,000 lines on the QORC210 (512K words of
// code; about 470,000 lines fill it). The Kyv source places its code at its first address
// again when the code space is full, and each line that places code again warns of the
// overlap; with --chip QORA420 (64K words) that happens every 57,000 lines or so. --keep
// leaves the generated folder (its path is printed) for a look at the sources.
//
//   bench_asm --assemble SOURCE --chip NAME
//
// is the child process that assembles one Kyv source and exits non-zero when it fails.
//
//   bench_asm --write-source FOLDER [--lines N] [--chip NAME]
//
// writes the Kyv source of the first size (default 5,000 lines) into FOLDER as kyv_main.asm and
// assembles nothing: the check of the assemblers' outputs assembles it.
#include "BenchSources.h"

#include "bench/support/BenchHarness.h"
#include "bench/support/ChildRuns.h"
#include "bench/support/KyvChildAssembly.h"
#include "common/ChipClasses.h"
#include "common/SequentialFiles.h"
#include "platform/InstallFolders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double RatioGoal = 2;
// From this many lines on, the goals are GNU as's own time and a little more than its memory.
constexpr long long LargeSource = 500000;
constexpr double LargeRatioGoal = 1;
constexpr double LargeMemoryGoal = 1.2;

struct SizeResult {
    long long lines = 0;
    qor::bench::Series kyv{"kyv"};
    qor::bench::Series gas{"GNU as"};
};

} // namespace

int main(int argc, char** argv) {
    const qor::bench::BenchOptions options = qor::bench::ReadBenchOptions(argc, argv, 5);
    std::vector<long long> sizes;
    const char* chip = "QORC210";
    const char* assemble = nullptr;
    const char* writeSource = nullptr;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lines" && i + 1 < argc)
            sizes.push_back(std::atoll(argv[++i]));
        else if (arg == "--chip" && i + 1 < argc)
            chip = argv[++i];
        else if (arg == "--assemble" && i + 1 < argc)
            assemble = argv[++i];
        else if (arg == "--write-source" && i + 1 < argc)
            writeSource = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else {
            std::cerr << "usage: bench_asm [--quick] [--lines N]... [--runs R] [--chip NAME] [--keep]\n"
                         "       bench_asm --write-source FOLDER [--lines N] [--chip NAME]\n";
            return 2;
        }
    }
    if (assemble)
        return qor::bench::AssembleKyvSource(assemble, chip, false);
    if (sizes.empty() && writeSource)
        sizes.push_back(5000);
    if (sizes.empty())
        sizes = options.quick ? std::vector<long long>{5000} : std::vector<long long>{50000, 500000, 2000000};
    const qor::CpuClass* row = qor::FindChipClass(chip);
    if (!row || std::any_of(sizes.begin(), sizes.end(), [](long long n) { return n <= 0; })) {
        std::cerr << "bench_asm: unknown chip, line count or number of runs\n";
        return 2;
    }

    if (writeSource) {
        std::error_code error;
        fs::create_directories(writeSource, error);
        // It exits non-zero when the source cannot be written.
        qor::bench::WriteKyvSource(writeSource, row->classMask, row->codeLimit, qor::bench::BlocksFor(sizes.front()));
        return 0;
    }

    const fs::path folder = qor::bench::MakeScratchFolder("bench_asm");
    if (folder.empty())
        return 1;
    const std::string self = qor::ExecutablePath();

    qor::bench::Goals goals(options);
    {
        const std::string empty = (folder / "empty.asm").string(), emptyGas = (folder / "empty.s").string();
        const bool written = qor::ReplaceFileContents(empty, "") && qor::ReplaceFileContents(emptyGas, "");
        goals.Require(written, "the empty sources written");
        qor::bench::Series kyvasm{"kyvasm, empty source"}, gas{"GNU as, empty source"};
        const std::vector<std::string> kyvasmArgs = {KYVASM_PROGRAM, "-t", chip, "-o", folder.string(), empty};
        qor::bench::Alternate(options.quick ? 3 : 20,
                              {[&] { kyvasm.RunProcess(kyvasmArgs); },
                               [&] {
                                   gas.RunProcess({"as", "--64", "-o", (folder / "empty.o").string(), emptyGas});
                               }});
        std::printf("start-up\n");
        qor::bench::PrintSeriesHeader();
        qor::bench::PrintSeries(kyvasm);
        qor::bench::PrintSeries(gas);
        goals.Require(kyvasm.ok && gas.ok, "both assemblers on an empty source");
        goals.AtMost(qor::bench::PrintRatio(kyvasm, gas), RatioGoal, "kyvasm's start-up against GNU as's");
    }

    std::printf("chip %s, %d runs each, alternating\n", chip, options.runs);
    std::vector<SizeResult> results;
    for (long long lines : sizes) {
        const int64_t blocks = qor::bench::BlocksFor(lines);
        const qor::bench::LineCounts kyvCounts =
            qor::bench::WriteKyvSource(folder.string(), row->classMask, row->codeLimit, blocks);
        const qor::bench::LineCounts gasCounts = qor::bench::WriteGasSource(folder.string(), row->codeLimit, blocks);
        const std::string kyvSource = (folder / "kyv_main.asm").string();
        const std::string gasSource = (folder / "gas_main.s").string();
        const std::string gasObject = (folder / "gas_main.o").string();
        SizeResult result;
        result.lines = static_cast<long long>(kyvCounts.Total());
        qor::bench::Alternate(options.runs,
                              {[&] {
                                   result.gas.RunProcess({"as", "--64", "-o", gasObject, gasSource}, false);
                               },
                               [&] {
                                   result.kyv.RunProcess({self, "--assemble", kyvSource, "--chip", chip}, false);
                               }});
        std::printf("%lld lines (%lld labels, %lld instructions, %lld data, %lld macro calls, %lld other), "
                    "%lld of them after the code space first filled up\n",
                    result.lines, static_cast<long long>(kyvCounts.labels),
                    static_cast<long long>(kyvCounts.instructions), static_cast<long long>(kyvCounts.data),
                    static_cast<long long>(kyvCounts.macroCalls), static_cast<long long>(kyvCounts.other),
                    static_cast<long long>(kyvCounts.placedAgain));
        qor::bench::PrintSeriesHeader();
        qor::bench::PrintSeries(result.kyv);
        qor::bench::PrintSeries(result.gas);
        if (result.kyv.Min() > 0 && result.gas.Min() > 0)
            std::printf("  lines per second: kyv %.0f, GNU as %.0f\n",
                        static_cast<double>(kyvCounts.Total()) * 1000 / result.kyv.Min(),
                        static_cast<double>(gasCounts.Total()) * 1000 / result.gas.Min());
        const double ratio = qor::bench::PrintRatio(result.kyv, result.gas);
        goals.Require(result.kyv.ok && result.gas.ok, "both assemblies at " + std::to_string(lines) + " lines");
        const bool large = lines >= LargeSource;
        goals.AtMost(ratio, large ? LargeRatioGoal : RatioGoal,
                     "against GNU as at " + std::to_string(result.lines) + " lines");
        if (large)
            goals.AtMost(static_cast<double>(result.kyv.peakKiB) /
                             static_cast<double>(std::max(1L, result.gas.peakKiB)),
                         LargeMemoryGoal, "peak memory against GNU as's at " + std::to_string(result.lines) + " lines");
        std::fflush(stdout);
        results.push_back(result);
    }
    for (size_t i = 1; i < results.size(); ++i) {
        const SizeResult& small = results[i - 1];
        const SizeResult& large = results[i];
        if (small.kyv.Min() <= 0 || small.gas.Min() <= 0)
            continue;
        std::printf("scaling %lld -> %lld lines (%.2fx the lines): kyv %.2fx the time, GNU as %.2fx\n", small.lines,
                    large.lines, static_cast<double>(large.lines) / static_cast<double>(small.lines),
                    large.kyv.Min() / small.kyv.Min(), large.gas.Min() / small.gas.Min());
    }
    if (keep)
        std::printf("sources of the last size kept in %s\n", folder.c_str());
    else
        fs::remove_all(folder);
    return goals.ExitCode();
}
