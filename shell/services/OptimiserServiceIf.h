// What the shell asks of the C optimiser: its settings dialog over the configuration's optimiser
// options. Implemented by the dialog's wx view; tests use FakeOptimiserService.
#pragma once
#include "optimiser/OptimOptions.h"

namespace qor {

class OptimiserServiceIf {
public:
    virtual ~OptimiserServiceIf() = default;
    // Shows the options; true on OK with the options updated (the level then the custom one).
    virtual bool RunOptimiserDialog(OptimOptions& options) = 0;
};

} // namespace qor
