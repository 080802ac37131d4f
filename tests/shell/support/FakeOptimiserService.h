// Scripted stand-in for the C optimiser's dialog in the shell's tests.
#pragma once
#include "shell/services/OptimiserServiceIf.h"

namespace qor {

class FakeOptimiserService : public OptimiserServiceIf {
public:
    bool dialogOk = true;
    OptimOptions chosen;
    OptimOptions shown;
    int runs = 0;

    bool RunOptimiserDialog(OptimOptions& options) override {
        ++runs;
        shown = options;
        if (!dialogOk)
            return false;
        options = chosen;
        return true;
    }
};

} // namespace qor
