// The walk of the load analysis over the current function (see LoadAnalysis.cpp): from region to
// region along fall-through and jumps (the branch scope: one region after the other), with a
// stack of region walks instead of recursion. The steps of one turn of the walk are named below;
// the loop, the walk's bookkeeping and the load check are in LoadWalk.cpp, the steps at labels,
// switches and jumps and the regions of unseen entries in LoadWalkBranches.cpp.
#pragma once
#include "optimiser/JumpLandings.h"
#include "optimiser/OptimModel.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterUse.h"

#include <array>
#include <string>
#include <vector>

namespace qor {

class LoadAnalysis;
class RegisterValueTable;
struct Region;

// One region's walk: where it stands, what it has written and what it needed, and what to do
// when the walk it started returns.
struct LoadRegionWalk {
    enum class Resume { None, Jump, FallInto, Switch };
    int region = 0;
    int line = 0;
    // The registers the walk has loaded: only whether it has counts, not what they hold.
    RegisterMask written = 0;
    RegisterMask needed = 0;
    bool stop = false;
    Resume resume = Resume::None;
    // The walk's own register table and value stack while another walk runs.
    RegisterTable savedValues;
    std::vector<std::string> savedStack;
    // The switch targets of the line before `line`, taken from nextTarget on.
    bool inSwitch = false;
    std::vector<int> targets;
    size_t nextTarget = 0;
};

class LoadWalk {
public:
    // points: where the branch scope's walk enters each region, recorded as it goes; null for none.
    LoadWalk(LoadAnalysis& analysis, std::vector<JumpLandings::LoadWalkPoint>* points);
    LoadWalk(const LoadWalk&) = delete;
    LoadWalk& operator=(const LoadWalk&) = delete;

    // The regions that flow the walk cannot follow may enter (a switch without its table, a "$"
    // jump into another region, a region label named outside a jump); before Run.
    void MarkUnseenEntries();
    // Every region's entry table and needed-at-entry flags from the walk.
    void Run();
    // After Run, with check set: a register the region needs at entry that no path loads is
    // reported.
    void CheckRegionLoads(int region, int check);

    static std::array<bool, 8> MaskFlags(RegisterMask mask);
    static RegisterMask FlagsMask(const std::array<bool, 8>& flags);
    // At the function's end, unless a call or a return stopped the walk before: the returned
    // registers are needed where the walk has not written them.
    static void NeedReturned(int returnKind, RegisterMask written, RegisterMask& needed);
    // A call or the return through a register: what the walk carries stops counting there.
    static bool StopsWalk(const RegisterFacts& facts, const Line& line, int i) {
        // Only an RJMP can be the return, and the facts ask more than its opcode.
        return line.opcode == OpXCALL || line.opcode == OpXRCALL ||
               (line.opcode == OpRJMP && facts.IsRegisterReturn(i));
    }
    // The walk over line i: the registers it reads that the walk has not written before count as
    // needed, those it loads as written.
    static void StepLine(const Function& function, RegisterFacts& facts, int i, RegisterMask& needed,
                         RegisterMask& written);

private:
    // ---- The turn of the walk (LoadWalk.cpp) ---------------------------------------------------

    // Run taking the regions one after the other: one pass down the lines, which walks no region
    // twice and merges no table, so it needs none of the stack of region walks.
    void RunInOrder();

    // The walk on top takes its own table back after the walk it started; true when the turn
    // ends there (a fall-through walk is then done).
    bool ResumeAfterChild(LoadRegionWalk& walk);
    // The function's end: the returned registers are needed unless written.
    void EndFunction(LoadRegionWalk& walk);
    // One line of the walk on top and what follows from its kind.
    void WalkLine(LoadRegionWalk& walk);

    // ---- Labels, switches and jumps (LoadWalkBranches.cpp) -------------------------------------

    // The next switch target whose entry table changed is walked; after the last the walk goes on.
    void WalkSwitchTargets(LoadRegionWalk& walk);
    // The line starts a region: the walk goes on into it (branch scope) or walks it when its
    // entry table changed.
    void EnterRegion(LoadRegionWalk& walk, int index, const Line& line);
    // A conditional or plain jump: its target region's entry table takes what the jump carries.
    void FollowJump(LoadRegionWalk& walk, int index, const Line& line);

    // ---- Bookkeeping (LoadWalk.cpp) --------------------------------------------------------------

    void Begin(int region);
    // Starts the walk of the region from the walk on top, which goes on as `resume` says.
    void Descend(int region, LoadRegionWalk::Resume resume);
    void StoreNeeded(const LoadRegionWalk& walk);
    // Nothing known any more at the region's start, for good: what was loaded stays loaded.
    void Forget(int region);
    // A changed region is walked again while its visits allow; after that it is walked once
    // more from a table that claims nothing, which no later merge changes.
    bool MayWalk(int region, int visits, int bound, int from);
    int LabelLine(int region) const;
    // Merges the register table into the region's entry table; the region's visit count after it.
    int MergeRegionEntry(int region, bool& changed);
    // The region a jump target starts; -1 for "$" and "X" targets and labels of no region.
    int RegionOfTarget(const std::string& name) const;

    LoadAnalysis& o_;
    std::vector<Region>& regions_;
    const std::vector<Line>& lines_;
    const int count_;
    const int scope_;
    std::vector<JumpLandings::LoadWalkPoint>* points_;
    std::vector<LoadRegionWalk> walks_;
};

} // namespace qor
