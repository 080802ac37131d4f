// The register following over the current function: what the registers hold, line by line, as
// the passes walk a region (the value table and the value stack of RegisterValueTable). A walk
// starts from the region's entry table, which the load analysis leaves, and applies each line
// in turn; where jumps join the walk, what the jumped-over lines change is forgotten. The rules
// of the single opcodes are LineFollower's.
#pragma once

#include <string>

namespace qor {

struct Function;
class JumpLandingCache;
struct JumpLandings;
class JumpTargets;
class Liveness;
struct OptimOptions;
class RegionMap;
class RegisterFacts;
class RegisterValueTable;

class RegisterFollowing {
public:
    // function: the optimiser's pointer to the current function, followed as it changes.
    RegisterFollowing(Function* const& function, const OptimOptions& options, bool isCxxx, RegisterValueTable& values,
                      RegisterFacts& facts, RegionMap& regions, JumpTargets& jumps, JumpLandingCache& landings,
                      Liveness& liveness)
        : function_(function), options_(options), isCxxx_(isCxxx), values_(values), facts_(facts), regions_(regions),
          jumps_(jumps), landings_(landings), liveness_(liveness) {}
    RegisterFollowing(const RegisterFollowing&) = delete;
    RegisterFollowing& operator=(const RegisterFollowing&) = delete;

    // The register values known at the region's start (none outside the regions) and an empty
    // value stack, before a walk through the region's lines.
    void StartRegionValues(int region);
    // Applies the line to the value table and the value stack. 8: the line is redundant; 0-7: that
    // register already holds the value (the caller rewrites the line to the suggested opcode with
    // it as operand 2); -1: no rewrite. Mode 1 tracks only loads and symbol arithmetic.
    int FollowLine(int index, int* suggestedOpcode, int mode);

private:
    friend class LineFollower;

    // The joins of jumps into the line: what the lines between a jump and its landing change is
    // no longer known there.
    void ForgetAtJoin(int index);
    // Its search for the jumps that land on the line (joinLabel: the line's label a jump may name;
    // landings: the jump landings when known).
    void ForgetJumpedOver(int index, const std::string* joinLabel, const JumpLandings* landings);

    Function* const& function_;
    const OptimOptions& options_;
    const bool isCxxx_;
    RegisterValueTable& values_;
    RegisterFacts& facts_;
    RegionMap& regions_;
    JumpTargets& jumps_;
    JumpLandingCache& landings_;
    Liveness& liveness_;
    // The steps' working texts (an evaluated address, an operation's operand text), whose room is
    // kept from line to line.
    std::string address_;
    std::string operation_;
};

} // namespace qor
