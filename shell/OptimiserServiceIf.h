// What the shell asks of the C optimiser: its switches dialog. Implemented by a shell adapter
// over the optimiser's own API; tests use FakeOptimiserService.
#pragma once
#include <cstdint>

namespace qor {

struct OptimiserSwitches {
    uint32_t passes = 0; // one bit per switchable pass
    bool showOriginalCode = false;
};

class OptimiserServiceIf {
public:
    virtual ~OptimiserServiceIf() = default;
    // Shows the switches; true on OK with `switches` updated.
    virtual bool RunOptimiserDialog(OptimiserSwitches& switches) = 0;
};

} // namespace qor
