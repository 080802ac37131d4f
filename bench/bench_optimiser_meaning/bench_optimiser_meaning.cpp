// bench_optimiser_meaning: the optimiser's differential meaning check over many generated files.
// Each file (compiler output of one or two functions, generated from its seed) is optimised at
// every level (-1, every switch on, too), with --emulate-lxs and --cxxx, with the other scope of
// register following and with each pass alone; every optimised text is assembled as the build
// assembles compiler output and must assemble clean, and every function is run on the Kyv core
// before and after from the same seeded states and the runs compared. It prints the differences found per
// setting (the first ones in full), the time and the peak memory, and exits 1 when any difference
// was found.
//
//   bench_optimiser_meaning [--files N] [--seed S] [--runs K] [--setting TEXT] [--texts]
//     --files N    files to generate (default 2000)
//     --seed S     the first file's seed (default 1); file k has seed S + k
//     --runs K     seeded runs per function (default 8)
//     --setting T  only the settings whose name contains T ("level 2", "--cxxx", "--pass")
//     --texts      with each difference shown, the generated file and the optimiser's output
//     --outputs F  no check: every optimised text goes to the file F, so that the optimiser's
//                  output can be compared before and after a change that should keep it
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/CompilerShapes.h"
#include "tests/optimiser/support/MeaningBatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

bool ParseNumber(std::string_view text, uint64_t& value) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = std::strtoull(std::string(text).c_str(), nullptr, 10);
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: bench_optimiser_meaning [--files N] [--seed S] [--runs K] [--setting TEXT] [--texts] "
                         "[--outputs FILE]\n");
    return 2;
}

void PrintTexts(const qor::test::BatchFinding& finding, const std::vector<qor::test::OptimiserSetting>& settings) {
    const qor::test::GeneratedFile generated = qor::test::GenerateCompilerOutput(finding.seed);
    std::vector<std::string> interfaces;
    for (const auto& [name, full] : generated.registerCallees)
        interfaces.push_back(full);
    for (const qor::test::OptimiserSetting& setting : settings) {
        if (setting.name != finding.setting)
            continue;
        std::printf("---- generated\n");
        for (const std::string& line : generated.text)
            std::printf("%s\n", line.c_str());
        std::printf("---- %s\n", setting.name.c_str());
        for (const std::string& line : qor::test::OptimiseGenerated(generated.text, interfaces, setting).output)
            std::printf("%s\n", line.c_str());
        std::printf("----\n");
    }
}

bool WriteOutputs(const std::string& path, uint64_t seed, uint64_t files,
                  const std::vector<qor::test::OptimiserSetting>& settings) {
    std::ofstream out(path);
    for (uint64_t file = 0; file < files && out; ++file) {
        const qor::test::GeneratedFile generated = qor::test::GenerateCompilerOutput(seed + file);
        std::vector<std::string> interfaces;
        for (const auto& [name, full] : generated.registerCallees)
            interfaces.push_back(full);
        for (const qor::test::OptimiserSetting& setting : settings) {
            const qor::test::OptimisedText optimised =
                qor::test::OptimiseGenerated(generated.text, interfaces, setting);
            out << "---- seed " << seed + file << ", " << setting.name << (optimised.failed ? " (failed)" : "") << '\n';
            for (const std::string& line : optimised.output)
                out << line << '\n';
        }
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "bench_optimiser_meaning: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t files = 2000;
    uint64_t seed = 1;
    uint64_t runs = 8;
    std::string only;
    std::string outputs;
    bool texts = false;
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        if (arg == "--texts") {
            texts = true;
            continue;
        }
        if (k + 1 >= argc)
            return Usage();
        const std::string_view value = argv[++k];
        bool ok = true;
        if (arg == "--files")
            ok = ParseNumber(value, files) && files > 0 && files <= 1000000;
        else if (arg == "--seed")
            ok = ParseNumber(value, seed);
        else if (arg == "--runs")
            ok = ParseNumber(value, runs) && runs > 0 && runs <= 1000;
        else if (arg == "--setting")
            only = value;
        else if (arg == "--outputs")
            outputs = value;
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    std::vector<qor::test::OptimiserSetting> settings;
    for (const qor::test::OptimiserSetting& setting : qor::test::AllOptimiserSettings())
        if (only.empty() || setting.name.find(only) != std::string::npos)
            settings.push_back(setting);
    if (settings.empty()) {
        std::fprintf(stderr, "bench_optimiser_meaning: no setting matches \"%s\"\n", only.c_str());
        return 2;
    }
    if (!outputs.empty())
        return WriteOutputs(outputs, seed, files, settings) ? 0 : 1;
    // The assembler's listings of the optimised texts go to a folder of this run's own.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("qorlan-optimiser-meaning-" + std::to_string(getpid()));
    std::error_code error;
    std::filesystem::create_directories(scratch, error);
    if (error) {
        std::fprintf(stderr, "bench_optimiser_meaning: cannot create %s: %s\n", scratch.c_str(),
                     error.message().c_str());
        return 1;
    }
    qor::MonotonicClock clock;
    const uint64_t start = clock.NowMilliseconds();
    std::map<std::string, int> perSetting;
    int differences = 0;
    int checks = 0;
    int functions = 0;
    int compared = 0;
    std::vector<std::string> notRunnable;
    std::vector<qor::test::BatchFinding> shown;
    // Files in groups, so that progress shows on long runs.
    constexpr uint64_t Group = 100;
    for (uint64_t first = 0; first < files; first += Group) {
        const int count = static_cast<int>(std::min(Group, files - first));
        const qor::test::BatchResult result = qor::test::CheckGeneratedBatch(
            seed + first, count, settings, static_cast<int>(runs), scratch.string() + "/");
        checks += result.checks;
        functions += result.functions;
        compared += result.runs;
        notRunnable.insert(notRunnable.end(), result.notRunnable.begin(), result.notRunnable.end());
        for (const qor::test::BatchFinding& finding : result.findings) {
            ++differences;
            ++perSetting[finding.setting];
            if (shown.size() < 10 && !finding.what.empty())
                shown.push_back(finding);
        }
        std::fprintf(stderr, "%llu of %llu files, %d differences\n",
                     static_cast<unsigned long long>(first + static_cast<uint64_t>(count)),
                     static_cast<unsigned long long>(files), differences);
    }
    const double seconds = static_cast<double>(clock.NowMilliseconds() - start) / 1000.0;
    std::filesystem::remove_all(scratch, error);
    for (const qor::test::BatchFinding& finding : shown) {
        std::printf("file seed %llu, %s: %s\n", static_cast<unsigned long long>(finding.seed), finding.setting.c_str(),
                    finding.what.c_str());
        if (texts)
            PrintTexts(finding, settings);
    }
    for (const std::string& function : notRunnable)
        std::printf("not runnable before optimising: %s\n", function.c_str());
    std::printf("%llu files from seed %llu, %zu settings: %d optimised texts, %d function checks, %d runs compared\n",
                static_cast<unsigned long long>(files), static_cast<unsigned long long>(seed), settings.size(), checks,
                functions, compared);
    for (const qor::test::OptimiserSetting& setting : settings)
        std::printf("  %-32s %d differences\n", setting.name.c_str(), perSetting[setting.name]);
    std::printf("differences: %d\n", differences);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("time: %.1f s, peak memory: %.1f MB\n", seconds, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return differences == 0 && notRunnable.empty() ? 0 : 1;
}
