// What the peephole matches of one file keep from attempt to attempt; the optimiser holds it for
// the file and hands it to the engine (PeepholeEngine.h).
#pragma once
#include "optimiser/PatternField.h"
#include "optimiser/PeepholeRules.h"

#include <cstdint>
#include <vector>

namespace qor {

struct PeepholeState {
    // Rule attempts so far; "$XL" in a replacement is "XL" and this number.
    int attempts = 0;
    // The pattern variables of the match being tried: a rule clears only the entries of its own
    // texts instead of the whole table.
    PatternBindings bindings;
    // The keys of the function's lines as a sweep last saw them.
    std::vector<LineKey> lineKeys;
    // PairKey of each line and the one after it.
    std::vector<uint64_t> pairKeys;
};

} // namespace qor
