// A batch of generated compiler output optimised in process under many settings, each result
// assembled and checked with the meaning check against the generated text. The test suite runs a small fixed
// batch; bench_optimiser_meaning runs long ones before optimiser changes land.
#pragma once
#include "optimiser/PassRegistry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::test {

struct OptimiserSetting {
    std::string name;
    int level = 2;
    bool emulateLxs = false;
    bool cxxx = false;
    // One pass alone, as "qoroptim --level 4 --pass NAME" runs it.
    std::optional<PassId> alone = std::nullopt;
    // The register following's scope when not the level's ("qoroptim --scope").
    std::optional<int> scope = std::nullopt;
};

// Every level, each chip form at the levels that differ, the other scope of register following
// at levels 2 and 4, and each built pass alone.
std::vector<OptimiserSetting> AllOptimiserSettings();

struct BatchFinding {
    uint64_t seed = 0;
    std::string setting;
    std::string what;
};

struct BatchResult {
    int files = 0;
    // Files optimised and checked, counted once per setting.
    int checks = 0;
    // Functions and seeded runs compared before and after.
    int functions = 0;
    int runs = 0;
    // Functions that no seed could run before optimising (the generator's fault when not 0).
    std::vector<std::string> notRunnable;
    std::vector<BatchFinding> findings;
};

// Files generated from the seeds firstSeed to firstSeed + files - 1, each optimised under every
// setting; seeds: the random states each function runs from. Every optimised text is assembled as
// the build assembles compiler output (scratchFolder, ending in '/', takes the listing) and must
// assemble clean; a warning that asks the user to report an internal fault is a finding too.
// Findings are kept up to `keep`.
BatchResult CheckGeneratedBatch(uint64_t firstSeed, int files, const std::vector<OptimiserSetting>& settings, int seeds,
                                const std::string& scratchFolder, size_t keep = 20);

// One generated file's text optimised under the setting, and the optimiser's build-log lines.
struct OptimisedText {
    std::vector<std::string> output;
    std::vector<std::string> diagnostics;
    bool failed = false;
};
OptimisedText OptimiseGenerated(const std::vector<std::string>& text,
                                const std::vector<std::string>& registerCalleeNames, const OptimiserSetting& setting);

} // namespace qor::test
