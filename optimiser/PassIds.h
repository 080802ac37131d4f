// The names of the optimiser's steps and what a call of one gets: what the optimiser and the
// table of steps (PassRegistry.h) both speak of. Kept apart from the table, which binds each step to
// the optimiser's own functions, so that the optimiser's header needs no more than the names.
#pragma once
#include <cstddef>

namespace qor {

enum class PassId {
    // Load phase.
    JumpPatterns,
    CxxxPatterns,
    PatternMatch,
    AnalyseLxs,
    AnalyseFrame,
    FarPointers,
    CallMethods,
    Compact,
    CollectReferences,
    // Passes of each function.
    LxsConversion,
    CompareImmediate,
    CallParameters,
    ScrambleRegisters,
    LiLxStx,
    IfSwitchMove,
    AnalyseLoads,
    RegisterFollow,
    XPush,
    PushPop,
    RegisterCopies,
    CxxxSymbolRegisters,
    RegionCleanup,
    // Write phase.
    UselessStxs,
    LatePatterns,
    UnreachableCode,
    LowerPseudo,
    EmulateExtended,
    TraceCalls,
    JumpRanges,
    LongAccess,
    UncalledFunctions,
};

inline constexpr size_t PassCount = static_cast<size_t>(PassId::UncalledFunctions) + 1;

// What a step works on: the current function, each region of it, or the whole file.
enum class PassScope { Function, Region, File };

// The arguments of one call. `value` is the step's own number (the LXS threshold, the
// load-analysis mode, the pattern stage); region steps get the region's number and lines, and
// may move `last`.
struct PassArguments {
    int value = 0;
    int region = -1;
    int first = 0;
    int last = 0;
};

} // namespace qor
