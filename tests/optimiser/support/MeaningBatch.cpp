// The generated meaning batch: in-process optimisation set up as qoroptim sets it up.
#include "tests/optimiser/support/MeaningBatch.h"

#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "optimiser/BuildLineIf.h"
#include "optimiser/COptim.h"
#include "optimiser/CProjectOptim.h"
#include "platform/MonotonicClock.h"
#include "tests/optimiser/support/AssemblerCheck.h"
#include "tests/optimiser/support/CompilerShapes.h"
#include "tests/optimiser/support/MeaningCheck.h"

namespace qor::test {

namespace {

// The chips the outputs are assembled for: one of the Cxxx family and one outside it.
constexpr const char* CxxxChip = "QORC220";
constexpr const char* OtherChip = "QORA420";

} // namespace

// The list fixes what a batch covers, and each name is written like the qoroptim switches it
// stands for, so a finding can be rerun by hand.
std::vector<OptimiserSetting> AllOptimiserSettings() {
    std::vector<OptimiserSetting> settings;
    // Level -1 keeps every switch on, as qoroptim --level -1 does.
    for (int level = CustomOptimLevel; level <= 4; ++level)
        settings.push_back({.name = "level " + std::to_string(level), .level = level});
    // The two chip forms are not combined. Level 2, for example, adds "level 2 --emulate-lxs" and
    // "level 2 --cxxx", so the loop adds six settings.
    for (int level : {0, 2, 4}) {
        const std::string name = "level " + std::to_string(level);
        settings.push_back({.name = name + " --emulate-lxs", .level = level, .emulateLxs = true});
        settings.push_back({.name = name + " --cxxx", .level = level, .cxxx = true});
    }
    settings.push_back({.name = "level 2 --scope 1", .level = 2, .scope = 1});
    settings.push_back({.name = "level 4 --scope 0", .level = 4, .scope = 0});
    // An entry without a run function has nothing to test. A model step gets no setting of its own
    // because OptimiseGenerated selects the model steps alongside the lone pass.
    for (const PassEntry& entry : AllPasses())
        if (entry.run && !IsModelStep(entry.id))
            settings.push_back({.name = std::string("--pass ") + entry.name, .level = 4, .alone = entry.id});
    return settings;
}

// The log, defines, project and optimiser are built anew on each call, so one setting cannot
// influence the next. The project serves COptim both as the receiver of its reports and as its
// source of symbols.
OptimisedText OptimiseGenerated(const std::vector<std::string>& text,
                                const std::vector<std::string>& registerCalleeNames, const OptimiserSetting& setting) {
    ManualClock clock;
    BuildLog log(nullptr, BuildListControlId, clock);
    // The project holds this flag's address through inputs.errorFlag. It is read after the write,
    // so an error raised while loading or writing still reaches result.failed.
    bool failed = false;
    BuildDefines defines;
    CProjectOptim project;
    project.options.level = setting.level;
    OptimBuildInputs inputs;
    inputs.log = &log;
    inputs.errorFlag = &failed;
    inputs.defines = &defines;
    // The flag says that the target has LXS, so emulating it means leaving the flag out.
    inputs.targetFlags = setting.emulateLxs ? 0 : TargetFlagHasLxs;
    project.PrepareBuild(inputs);
    // Applied after PrepareBuild so that the explicit scope is the last one written. The test is
    // for presence, not value, so "--scope 0" takes effect too.
    if (setting.scope)
        project.options.scope = *setting.scope;
    // The register interfaces as a library of the project defines them.
    for (const std::string& name : registerCalleeNames)
        project.AddSymbol(name, "libgen.a:gen", {}, true, "text");
    COptim optim(project.options, setting.cxxx, project, &project, {});
    optim.defines = &defines;
    // The selection is cleared, then filled with the model steps and the one pass. Without a lone
    // pass it stays as COptim set it up.
    if (setting.alone) {
        optim.selectedPasses.reset();
        for (const PassEntry& step : AllPasses())
            if (IsModelStep(step.id))
                optim.selectedPasses.set(static_cast<size_t>(step.id));
        optim.selectedPasses.set(static_cast<size_t>(*setting.alone));
    }
    // The progress lines need somewhere to go but are dropped on return; result.diagnostics takes
    // the log's lines alone.
    BuildLineList buildLines;
    optim.buildLines = &buildLines;
    optim.LoadAndAnalyse("gen.s", "gen", text);
    OptimisedText result;
    optim.OptimizeAndWrite(&text, result.output);
    result.diagnostics = log.Lines();
    result.failed = failed;
    return result;
}

// Failures are collected as findings instead of ending the batch, so one bad file does not hide
// the results of later seeds.
BatchResult CheckGeneratedBatch(uint64_t firstSeed, int files, const std::vector<OptimiserSetting>& settings, int seeds,
                                const std::string& scratchFolder, size_t keep) {
    BatchResult result;
    for (int file = 0; file < files; ++file) {
        // With firstSeed 100 and three files the seeds are 100, 101 and 102, so the seed in a
        // finding identifies its file.
        const uint64_t seed = firstSeed + static_cast<uint64_t>(file);
        const GeneratedFile generated = GenerateCompilerOutput(seed);
        // The optimiser is told the full interface names, while the meaning check below gets the
        // whole map. Both must describe the same callees.
        std::vector<std::string> interfaces;
        for (const auto& [name, full] : generated.registerCallees)
            interfaces.push_back(full);
        ++result.files;
        for (const OptimiserSetting& setting : settings) {
            const OptimisedText optimised = OptimiseGenerated(generated.text, interfaces, setting);
            ++result.checks;
            auto note = [&](const std::string& what) {
                // Beyond the limit the text is left empty but the entry is still added. With keep
                // at 20, the 21st finding holds just its seed and setting, and findings.size()
                // remains the true total.
                if (result.findings.size() < keep)
                    result.findings.push_back({seed, setting.name, what});
                else
                    result.findings.push_back({seed, setting.name, {}});
            };
            // After an error the output is neither assembled nor compared; the log becomes the
            // finding. The check has already been counted.
            if (optimised.failed) {
                std::string lines;
                for (const std::string& line : optimised.diagnostics)
                    lines += line + "\n";
                note("the optimiser reported an error:\n" + lines);
                continue;
            }
            for (const std::string& line : optimised.diagnostics)
                if (line.find("please report") != std::string::npos)
                    note("a report of an internal fault: " + line);
            // The chip has to match the cxxx setting the text was optimised for.
            const std::vector<std::string> messages =
                AssemblerMessages(scratchFolder, "gen.s", optimised.output, setting.cxxx ? CxxxChip : OtherChip);
            // The messages are joined into one finding, and the meaning is still compared
            // afterwards.
            if (!messages.empty()) {
                std::string lines;
                for (const std::string& line : messages)
                    lines += line + "\n";
                note("the output does not assemble:\n" + lines);
            }
            // The runs need the chip form the optimiser used, and what the generator knows about
            // its own callees and pointer parameters.
            MeaningSettings meaning;
            meaning.seeds = seeds;
            meaning.run.cxxx = setting.cxxx;
            meaning.run.calleeWords = generated.calleeWords;
            meaning.run.registerCallees = generated.registerCallees;
            meaning.pointerParameters = generated.pointerParameters;
            const MeaningReport report = CompareMeaning(generated.text, optimised.output, meaning);
            result.functions += report.functions;
            result.runs += report.runs;
            // This runs once per setting, so one function can appear several times for the same
            // seed.
            for (const std::string& function : report.notRunnable)
                result.notRunnable.push_back("seed " + std::to_string(seed) + " " + function);
            for (const std::string& difference : report.differences)
                note(difference);
        }
    }
    return result;
}

} // namespace qor::test
