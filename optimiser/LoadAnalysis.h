// The load analysis of the current function: what R0-R7 hold when each region is entered, and
// which registers a region reads before it writes them (see LoadAnalysis.cpp). The walk itself is
// LoadWalk's.
#pragma once
#include "optimiser/JumpLandings.h"

namespace qor {

struct Function;
class JumpLandingCache;
class JumpTargets;
struct OptimOptions;
class PassContext;
class RegionMap;
class RegisterFacts;
class RegisterFollowing;
class RegisterValueTable;

class LoadAnalysis {
public:
    // function: the optimiser's pointer to the current function, followed as it changes; reports
    // of the load check go to context.
    LoadAnalysis(Function* const& function, const OptimOptions& options, RegisterValueTable& values,
                 RegisterFacts& facts, RegionMap& regions, JumpTargets& jumps, JumpLandingCache& landings,
                 RegisterFollowing& following, PassContext& context)
        : function_(function), options_(options), values_(values), facts_(facts), regions_(regions), jumps_(jumps),
          landings_(landings), following_(following), context_(context) {}
    LoadAnalysis(const LoadAnalysis&) = delete;
    LoadAnalysis& operator=(const LoadAnalysis&) = delete;

    // Every region's entry register table and needed-at-entry flags from a walk of the current
    // function (the option `scope`: 0 one region after the other, 1 along jumps and
    // fall-through); with check set, needed registers nobody loads are reported.
    void Analyse(int check);

private:
    friend class LoadWalk;

    // The branch-scope load analysis walked again from the recorded point before the changed
    // lines; false when no such point is known.
    bool ResumeWalk(JumpLandings& index);

    Function* const& function_;
    const OptimOptions& options_;
    RegisterValueTable& values_;
    RegisterFacts& facts_;
    RegionMap& regions_;
    JumpTargets& jumps_;
    JumpLandingCache& landings_;
    RegisterFollowing& following_;
    PassContext& context_;
};

} // namespace qor
