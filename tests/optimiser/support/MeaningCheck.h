// The meaning check: every function of a text run before and after a transformation (the
// optimiser) from the same seeded states on the Kyv core, and what a caller can see of the two
// runs compared (results, statics written, calls with their arguments, port accesses, the frame
// and data pointers left behind).
#pragma once
#include "tests/optimiser/support/FunctionRun.h"

#include <string>
#include <vector>

namespace qor::test {

struct MeaningSettings {
    RunSettings run;
    int seeds = 16;
    // Settings of single functions (pointer parameters) by name; run.pointerParameters for the
    // others.
    std::map<std::string, std::map<int, std::string>> pointerParameters;
};

struct MeaningReport {
    // "name seed N: before ...; after ..." for the first differing seed of each function, or
    // "name: missing from the output".
    std::vector<std::string> differences;
    // Functions that no seed could run before the transformation: "name: why".
    std::vector<std::string> notRunnable;
    int functions = 0;
    // Seeds run before and after.
    int runs = 0;
};

MeaningReport CompareMeaning(const std::vector<std::string>& before, const std::vector<std::string>& after,
                             const MeaningSettings& settings);

} // namespace qor::test
