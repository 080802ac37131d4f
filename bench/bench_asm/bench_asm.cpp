// Assembler throughput as a user meets it: for each size, one generated Kyv source of
// compiler-output shape (no include files) is assembled through the build's assemble step,
// and an x86-64 source with the same number of each kind of line by GNU as. Each assembly runs
// in a process of its own, five times unless --runs says otherwise (the fastest of a few runs
// still moves by some percent on a busy machine); the figures are the fastest run's time, lines
// per second, the largest peak memory of the runs, the time ratio against GNU as, and how the
// time grows from one size to the next.
//
//   bench_asm [--lines N]... [--runs R] [--chip NAME] [--keep]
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
#include "BenchSources.h"

#include "bench/support/ChildRuns.h"
#include "bench/support/KyvChildAssembly.h"
#include "common/ChipClasses.h"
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
using qor::bench::RunFigures;
using qor::bench::RunOnce;

void Print(const char* name, const qor::bench::LineCounts& counts, const RunFigures& figures) {
    const double rate = figures.seconds > 0 ? static_cast<double>(counts.Total()) / figures.seconds : 0;
    std::printf("  %-9s %9lld lines in %7.3f s: %10.0f lines/s, peak memory %7.1f MiB%s\n", name,
                static_cast<long long>(counts.Total()), figures.seconds, rate,
                static_cast<double>(figures.peakKiB) / 1024.0, figures.ok ? "" : " (FAILED)");
}

struct SizeResult {
    long long lines = 0;
    RunFigures kyv;
    RunFigures gas;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<long long> sizes;
    int runs = 5;
    const char* chip = "QORC210";
    const char* assemble = nullptr;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lines" && i + 1 < argc)
            sizes.push_back(std::atoll(argv[++i]));
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--chip" && i + 1 < argc)
            chip = argv[++i];
        else if (arg == "--assemble" && i + 1 < argc)
            assemble = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else {
            std::cerr << "usage: bench_asm [--lines N]... [--runs R] [--chip NAME] [--keep]\n";
            return 2;
        }
    }
    if (assemble)
        return qor::bench::AssembleKyvSource(assemble, chip, false);
    if (sizes.empty())
        sizes = {50000, 500000, 2000000};
    const qor::CpuClass* row = qor::FindChipClass(chip);
    if (!row || runs <= 0 || std::any_of(sizes.begin(), sizes.end(), [](long long n) { return n <= 0; })) {
        std::cerr << "bench_asm: unknown chip, line count or number of runs\n";
        return 2;
    }

    const fs::path folder = qor::bench::MakeScratchFolder("bench_asm");
    if (folder.empty())
        return 1;
    const std::string self = qor::ExecutablePath();

    std::printf("chip %s, %d runs each (fastest time, largest peak memory)\n", chip, runs);
    std::vector<SizeResult> results;
    bool ok = true;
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
        for (int run = 0; run < runs; ++run) {
            RunOnce({"as", "--64", "-o", gasObject, gasSource}, result.gas, run == 0);
            RunOnce({self, "--assemble", kyvSource, "--chip", chip}, result.kyv, run == 0);
        }
        std::printf("%lld lines (%lld labels, %lld instructions, %lld data, %lld macro calls, %lld other), "
                    "%lld of them after the code space first filled up\n",
                    result.lines, static_cast<long long>(kyvCounts.labels),
                    static_cast<long long>(kyvCounts.instructions), static_cast<long long>(kyvCounts.data),
                    static_cast<long long>(kyvCounts.macroCalls), static_cast<long long>(kyvCounts.other),
                    static_cast<long long>(kyvCounts.placedAgain));
        Print("kyvasm", kyvCounts, result.kyv);
        Print("GNU as", gasCounts, result.gas);
        if (result.kyv.seconds > 0 && result.gas.seconds > 0)
            std::printf("  time kyvasm / GNU as: %.2fx, peak memory kyvasm / GNU as: %.2fx\n",
                        result.kyv.seconds / result.gas.seconds,
                        static_cast<double>(result.kyv.peakKiB) /
                            static_cast<double>(std::max(1L, result.gas.peakKiB)));
        std::fflush(stdout);
        ok = ok && result.kyv.ok && result.gas.ok;
        results.push_back(result);
    }
    for (size_t i = 1; i < results.size(); ++i) {
        const SizeResult& small = results[i - 1];
        const SizeResult& large = results[i];
        if (small.kyv.seconds <= 0 || small.gas.seconds <= 0)
            continue;
        std::printf("scaling %lld -> %lld lines (%.2fx the lines): kyvasm %.2fx the time, GNU as %.2fx\n", small.lines,
                    large.lines, static_cast<double>(large.lines) / static_cast<double>(small.lines),
                    large.kyv.seconds / small.kyv.seconds, large.gas.seconds / small.gas.seconds);
    }
    if (keep)
        std::printf("sources of the last size kept in %s\n", folder.c_str());
    else
        fs::remove_all(folder);
    return ok ? 0 : 1;
}
