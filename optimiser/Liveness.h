// Whether a register's value or the flags are still read, walked along every path the code of the
// current function can take, and the registers a stretch of lines leaves alone. Where the walk
// cannot tell where control goes (an unknown label, a "$" target, an indirect jump without its
// table, a subroutine or ROM call, an instruction the optimiser does not know), or reaches a
// region a third time in one query, the answer is "needed": a wrong "needed" only costs an
// optimisation, a wrong "not needed" deletes a live value.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qor {

struct Function;
struct OptimOptions;
class JumpTargets;
class RegionMap;
class RegisterFacts;

class Liveness {
public:
    // function: the optimiser's pointer to the current function, followed as it changes;
    // frameBaseLoadsWaiting: per line, whether a load of the frame base into R3 waits to be
    // inserted in front of it (empty when none waits).
    Liveness(Function* const& function, const OptimOptions& options, RegionMap& regions, JumpTargets& jumps,
             RegisterFacts& facts, std::vector<char>& frameBaseLoadsWaiting)
        : function_(function), options_(options), regions_(regions), jumps_(jumps), facts_(facts),
          frameBaseLoadsWaiting_(frameBaseLoadsWaiting) {}
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    // Is the value the register holds before the line read later? Unknown flow answers yes.
    // useRegionFlags: a region's needed-at-entry flags answer for the code from its start on.
    bool IsRegisterNeeded(int index, int reg, bool useRegionFlags);
    // Does code from the line on read the flags before something sets them?
    bool IsCarryUsed(int index);
    // The lowest line the IsRegisterNeeded and IsCarryUsed walks since the last call read, or the
    // lowest label line they jumped to (INT_MAX when none walked); the count starts again. The
    // walks read on from where they start and from the labels they land on (and look back only
    // for labels), so lines inserted in front of any line up to this one, or lines that neither
    // read nor write what was asked, would not have changed their answers.
    int TakeLowestLineWalked() { return std::exchange(lowestLine_, std::numeric_limits<int>::max()); }
    // The registers POPped from the line on, up to a label or a call.
    void CollectPoppedRegisters(int index, std::array<int, 8>& regs);
    // The highest register that lines first..end-1 neither read nor write and that is not excluded.
    int FindFreeRegister(int first, int end, const std::array<int, 8>& excluded);
    // While a pass collects lines to insert all at once, a load of the frame base into R3 may wait
    // in front of a line: the walks then take R3 as written there, as they would find the inserted
    // load. Start clears the marks for the function's lines, End drops them.
    void StartWaitingFrameBaseLoads();
    void NoteWaitingFrameBaseLoad(int index);
    void EndWaitingFrameBaseLoads();

private:
    // What one instruction line tells about the register: read, written first, or neither.
    enum class Verdict { Needed, NotNeeded, Next };

    bool IsRegisterNeededFrom(int start, int region, int reg, bool useRegionFlags);
    Verdict InstructionVerdict(int index, int reg, bool useRegionFlags);
    Verdict CallVerdict(int index, int reg);
    // The region's needed-at-entry flag answers yes (counted as a visit of it).
    bool NeededAtEntry(int region, int reg, bool useRegionFlags);
    // Follows a jump to a label: true when the register is (or may be) read there.
    bool NeededAtTarget(const std::string& target, int reg, bool useRegionFlags);
    void StartWalk();
    int& Visits(int region);
    bool ReturnNeeds(int reg) const;

    Function* const& function_;
    const OptimOptions& options_;
    RegionMap& regions_;
    JumpTargets& jumps_;
    RegisterFacts& facts_;
    std::vector<char>& frameBaseLoadsWaiting_;
    // The lines IsCarryUsed has walked, marked with the number of its current walk.
    std::vector<uint32_t> carryWalkMarks_;
    uint32_t carryWalk_ = 0;
    // Each region's visits in the current walk, counted only where the walk number is the current
    // one, so that a walk starts without clearing every region's count.
    struct RegionVisits {
        uint32_t walk = 0;
        int count = 0;
    };
    std::vector<RegionVisits> visits_;
    uint32_t walk_ = 0;
    int lowestLine_ = std::numeric_limits<int>::max();
};

} // namespace qor
