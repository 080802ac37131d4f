// The optimiser test bench.
#include "tests/optimiser/support/OptimBench.h"

#include "buildsys/BuildLog.h"
#include "optimiser/BuildLineIf.h"
#include "optimiser/COptim.h"
#include "optimiser/OptimBuildLogReports.h"
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/MeaningCheck.h"
#include "tests/optimiser/support/PassRun.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace qor::test {

namespace {

// Optimises one text in process and turns the comparison of input and output into gtest
// expectations. OptimiseText drives COptim without a project and returns the text, messages and
// sizes. The caller hands input and output to ExpectSound, which assembles them and then has
// CompareBehaviour run both through the meaning check with this number of seeds. The functions
// share no state, so they can be called separately and in any order.
constexpr int BenchSeeds = 24;

// What the assembler says, without the file and line it names.
std::vector<std::string> MessageTexts(const std::vector<std::string>& messages) {
    // Optimising moves lines, so messages of input and output match only without their position.
    // "t.s(12): text" becomes ": text"; a message without ')' is kept whole.
    std::vector<std::string> texts;
    for (const std::string& message : messages) {
        const size_t close = message.find(')');
        texts.push_back(close == std::string::npos ? message : message.substr(close + 1));
    }
    return texts;
}

} // namespace

BenchRun OptimiseText(const std::string& fileName, const std::vector<std::string>& lines,
                      const BenchSettings& settings) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    bool failed = false;
    OptimBuildLogReports reports(log, failed);
    OptimOptions options;
    options.level = settings.level;
    options.showOriginalCode = settings.showOriginalCode ? 1 : 0;
    options.projectOptimise = 1;
    // The level and the other options are filled in before this call, which prepares them for the
    // build.
    options.PrepareForBuild(settings.emulateLxs ? 0 : TargetFlagHasLxs);
    COptim optim(options, settings.cxxx, reports, nullptr, {});
    optim.services.traceActive = settings.trace;
    BuildLineList buildLines;
    optim.buildLines = &buildLines;
    optim.LoadAndAnalyse(fileName, fileName, lines);
    BenchRun run;
    // The sizes read below belong to this call's result, so they are taken after it.
    optim.OptimizeAndWrite(&lines, run.output);
    run.diagnostics = log.Lines();
    run.diagnostics.insert(run.diagnostics.end(), buildLines.lines.begin(), buildLines.lines.end());
    run.originalSize = optim.resultOriginalSize;
    run.newSize = optim.resultNewSize;
    return run;
}

BehaviourCheck CompareBehaviour(const std::vector<std::string>& input, const std::vector<std::string>& output,
                                bool cxxx) {
    MeaningSettings settings;
    settings.seeds = BenchSeeds;
    settings.run.cxxx = cxxx;
    const MeaningReport report = CompareMeaning(input, output, settings);
    return {report.differences, report.notRunnable};
}

void ExpectSound(const std::string& name, const std::vector<std::string>& input, const std::vector<std::string>& output,
                 const SoundnessSettings& settings) {
    // A ".s" source is assembled relocatable, as the build assembles compiler output.
    const std::string file = std::filesystem::path(name).filename().string() + ".s";
    // A clean input is not assembled: the empty list makes any message about the output a failure.
    // For MayFail the input's own messages are the ones allowed. The "in-" prefix gives the input
    // a scratch folder name different from the output's.
    const std::vector<std::string> before =
        settings.kind == InputKind::Clean
            ? std::vector<std::string>()
            : MessageTexts(AssemblerMessages(ScratchFolder("in-" + file), file, input, settings.chip, settings.trace));
    for (const std::string& message :
         MessageTexts(AssemblerMessages(ScratchFolder(file), file, output, settings.chip, settings.trace)))
        EXPECT_NE(std::ranges::find(before, message), before.end()) << name << ": " << message << "\n"
                                                                    << Joined(output);
    // The family is taken from the chip name, so "QORC220" runs as Cxxx and the default "QORA420"
    // does not.
    const BehaviourCheck check = CompareBehaviour(input, output, settings.chip.starts_with("QORC"));
    EXPECT_EQ(check.differences, std::vector<std::string>()) << name << "\n" << Joined(output);
    // These functions are printed without failing the test, which shows that their behaviour was
    // not compared.
    for (const std::string& function : check.notRunnable)
        std::cout << "[ assembles only ] " << name << " " << function << "\n";
}

} // namespace qor::test
