// The load analysis of the current function: what R0-R7 hold when each region is entered, and
// which registers a region reads before it writes them (see LoadAnalysis.cpp). The walk itself is
// LoadWalk's.
#pragma once
#include "optimiser/JumpLandings.h"
#include "optimiser/RegisterUse.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct Function;
struct Line;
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

    // Notes, before the passes change the current function, the registers it already reads
    // somewhere without a load on the way in (an uninitialised variable, a pair pushed whole): the
    // load check reports only loads the passes lost, so its report always means a fault of
    // theirs. Leaves the entry tables and the register values as it found them.
    void NoteInputLoads();

    // The region clean-up's sweep over the regions of a function following the whole function
    // (LoadAnalysisSweep): one analysis serves every region, instead of a walk of the whole
    // function for each. The sweep's edits keep every register's value except where it removes a
    // load or the frame-address load of R3; such a register is forgotten (an unknown value) at
    // every region's entry until the next analysis, so no entry table claims what no longer holds.
    // Outside a sweep, or following one region at a time, AnalyseInSweep is Analyse(0).
    void AnalyseInSweep();
    // A new file: no function of it has been walked yet.
    void ForgetWalks() { lastWalk_ = {}; }
    void ForgetInSweep(int reg);
    RegisterMask ForgottenInSweep() const { return sweeping_ ? forgotten_ : 0; }

private:
    friend class LoadAnalysisSweep;
    friend class LoadWalk;

    // The branch-scope load analysis walked again from the recorded point before the changed
    // lines; false when no such point is known.
    bool ResumeWalk(JumpLandings& index);
    // The tables of the last full walk put back, when the function's lines are still those it
    // left behind: the walk would find the same again (up to the numbers of its unknowns).
    bool RepeatLastWalk(std::vector<JumpLandings::LoadWalkPoint>* points);
    void NoteWalk(const std::vector<JumpLandings::LoadWalkPoint>* points);

    Function* const& function_;
    const OptimOptions& options_;
    RegisterValueTable& values_;
    RegisterFacts& facts_;
    RegionMap& regions_;
    JumpTargets& jumps_;
    JumpLandingCache& landings_;
    RegisterFollowing& following_;
    PassContext& context_;
    // The registers NoteInputLoads found unloaded in the function as it came in.
    RegisterMask inputUnloaded_ = 0;
    bool notingInput_ = false;
    bool sweeping_ = false;
    bool sweepAnalysed_ = false;
    RegisterMask forgotten_ = 0;
    // What the last full walk left: most passes between two analyses of a small function change
    // nothing, and the next analysis would walk the same lines again.
    struct WalkRecord {
        const Function* function = nullptr;
        int scope = 0;
        int returnKind = 0;
        // Every field of every line the walk reads, as the walk left them.
        struct WalkedLine {
            std::string text;
            std::string operand1;
            std::string operand2;
            std::string operand3;
            int opcode = 0;
            int attribute = 0;
            uint8_t flags = 0;
        };
        std::vector<WalkedLine> lines;
        bool SameLines(const std::vector<Line>& now) const;
        struct RegionTables {
            int visitCount = 0;
            RegisterTable entryValues;
            std::array<bool, 8> neededAtEntry{};
            bool unseenEntry = false;
        };
        std::vector<RegionTables> regions;
        RegisterTable registers;
        std::vector<std::string> stack;
        std::vector<JumpLandings::LoadWalkPoint> points;
    };
    WalkRecord lastWalk_;
};

// The region clean-up's sweep, for as long as the object lives.
class LoadAnalysisSweep {
public:
    explicit LoadAnalysisSweep(LoadAnalysis& loads);
    ~LoadAnalysisSweep();
    LoadAnalysisSweep(const LoadAnalysisSweep&) = delete;
    LoadAnalysisSweep& operator=(const LoadAnalysisSweep&) = delete;

private:
    LoadAnalysis& loads_;
};

} // namespace qor
