// Assembler throughput: generates a large Kyv source of compiler-output shape and assembles it
// in-process through the build's assemble step, then assembles an x86-64 source with the same
// numbers of label, instruction, data and other lines with GNU as, and prints both rates, their
// peak memory and the ratio.
//
//   bench_asm [--lines N] [--chip NAME] [--keep]
//
// --keep leaves the generated folder (its path is printed) for a look at the sources.
#include "BenchSources.h"

#include "asm/AssembleFile.h"
#include "common/ChipClasses.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/ProgramSymbolDirectory.h"
#include "common/SequentialFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

void Print(const char* name, const qor::bench::LineCounts& counts, const Figures& figures)
{
    const double rate = figures.seconds > 0 ? static_cast<double>(counts.Total()) / figures.seconds : 0;
    std::printf("%-28s %lld lines (%lld labels, %lld instructions, %lld data, %lld other) in %.3f s: "
                "%.0f lines/s, peak memory %.1f MiB%s\n",
                name, static_cast<long long>(counts.Total()), static_cast<long long>(counts.labels),
                static_cast<long long>(counts.instructions), static_cast<long long>(counts.data),
                static_cast<long long>(counts.other), figures.seconds, rate, static_cast<double>(figures.peakKiB) / 1024.0,
                figures.ok ? "" : " (FAILED)");
}

Figures AssembleKyv(const fs::path& folder, const char* chip)
{
    qor::HeadlessBuildEnvironment env;
    // The bar's positions are a record for tests, not part of an assembly's cost.
    env.keepProgressEvents = false;
    env.target.cpu = qor::FindChipClass(chip);
    env.outputFolder = (folder / "out").string() + "/";
    env.projectFolder = folder.string() + "/";
    fs::create_directories(folder / "out");
    qor::ProgramSymbolDirectory directory;
    qor::SequentialReadCache cache;
    qor::AssembleRequest request;
    request.sourcePath = (folder / "kyv_main.asm").string();
    request.settings.target = env.target;
    std::vector<std::string> log;
    bool failed = false;

    const auto start = Clock::now();
    const qor::AssembleOutcome outcome = qor::AssembleFile(env, directory, cache, request, log, failed);
    Figures figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    figures.peakKiB = usage.ru_maxrss;
    figures.ok = !failed && outcome.errors == 0;
    if (!figures.ok) {
        std::cerr << "Kyv assembly: " << outcome.totalsLine << "\n";
        for (size_t i = 0; i < log.size() && i < 10; ++i) std::cerr << log[i] << "\n";
    }
    return figures;
}

Figures AssembleGas(const fs::path& folder)
{
    Figures figures;
    const std::string include = folder.string();
    const std::string output = (folder / "gas_main.o").string();
    const std::string input = (folder / "gas_main.s").string();
    std::vector<std::string> args = {"as", "--64", "-I", include, "-o", output, input};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "as", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::cerr << "GNU as could not be started: " << std::strerror(error) << "\n";
        return figures;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return figures;
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.peakKiB = usage.ru_maxrss;
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    long long lines = 500000;
    const char* chip = "QORC210";
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lines" && i + 1 < argc) lines = std::atoll(argv[++i]);
        else if (arg == "--chip" && i + 1 < argc) chip = argv[++i];
        else if (arg == "--keep") keep = true;
        else {
            std::cerr << "usage: bench_asm [--lines N] [--chip NAME] [--keep]\n";
            return 2;
        }
    }
    const qor::CpuClass* row = qor::FindChipClass(chip);
    if (!row || lines <= 0) {
        std::cerr << "bench_asm: unknown chip or line count\n";
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "bench_asm.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "bench_asm: cannot create a scratch folder\n";
        return 1;
    }
    const fs::path folder = pattern;

    const int64_t blocks = qor::bench::BlocksFor(lines);
    const qor::bench::LineCounts kyvCounts = qor::bench::WriteKyvSource(folder.string(), row->classMask, blocks);
    const qor::bench::LineCounts gasCounts = qor::bench::WriteGasSource(folder.string(), blocks);

    // GNU as first: its peak is its own process's; the in-process peak is this process's.
    const Figures gas = AssembleGas(folder);
    const Figures kyv = AssembleKyv(folder, chip);

    Print("Kyv assembler (in-process)", kyvCounts, kyv);
    Print("GNU as (x86-64)", gasCounts, gas);
    if (kyv.seconds > 0 && gas.seconds > 0) {
        const double kyvRate = static_cast<double>(kyvCounts.Total()) / kyv.seconds;
        const double gasRate = static_cast<double>(gasCounts.Total()) / gas.seconds;
        std::printf("ratio Kyv / GNU as lines per second: %.2f\n", kyvRate / gasRate);
    }
    if (keep) std::printf("sources kept in %s\n", folder.c_str());
    else fs::remove_all(folder);
    return kyv.ok && gas.ok ? 0 : 1;
}
