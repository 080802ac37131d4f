// The walk of the if/switch code move over one function: the loads each successor of a branch
// begins with, the loads the successors share, and their placing in front of the branch. The
// switch part and the pass are in CodeMove.cpp, the if part in CodeMoveIf.cpp, the load lists in
// CodeMoveLoads.cpp, the placed loads waiting to be inserted in CodeMoveWaiting.cpp.
//
// A placed load waits, and the loads go into the function all at once when a part of the walk
// ends: inserting each one would move every line behind it. The walk keeps the lines' numbers as
// they were; the waiting loads are inserted first wherever a question could have found them as
// lines (a liveness walk that read past one, a scan that starts in front of one), so that every
// answer is the one the inserted lines would give.
#pragma once
#include "optimiser/LineText.h"
#include "optimiser/OptimModel.h"
#include "optimiser/RegisterUse.h"

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qor {

class PassContext;
class RegisterFacts;
class RegisterValueTable;

// The blocks that begin with the load, 0 when there are too many to count: a load is placed
// when two or more share it.
inline size_t BlockCount(const LOAD& load) {
    return load.tooManyBlocks ? 0 : load.blockLines.size();
}

// The operand names one of the registers as a token.
inline bool OperandNamesAnyRegister(const std::string& operand, RegisterMask registers) {
    for (int reg = 0; reg < 8; ++reg)
        if ((registers & RegisterBit(reg)) && OperandNamesRegister(operand, reg))
            return true;
    return false;
}

class CodeMoveWalk {
public:
    CodeMoveWalk(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context)
        : lines_(function.lines), facts_(facts), values_(values), context_(context) {}
    CodeMoveWalk(const CodeMoveWalk&) = delete;
    CodeMoveWalk& operator=(const CodeMoveWalk&) = delete;

    // The switches, then (with `scope` 1) the ifs of every region; true when a load was placed.
    bool Run();

    // The placeable loads a successor begins with, from its first line on, appended to loads.
    void CollectLeadingLoads(int first, std::vector<LOAD>& loads);
    // Counts the loads of the next block into the common list; a load the earlier blocks lack
    // joins when the block starting at blockStart does not read its register.
    void IntersectLoads(int blockStart, std::vector<LOAD>& common, std::vector<LOAD> next);
    // 1 when only one jump reaches the label line, 2 for more, for a fall-through into it, or
    // when flow the walk cannot see may reach it.
    int CountJumpsTo(int labelLine);
    // One load placed before place where it changes nothing else: not between locked lines, not
    // where the register's old value is still needed, and a load that changes the flags not where
    // they are read. It waits (place stays on the same line) unless the waiting loads had to be
    // inserted, which moves every line number the walk holds (place must be one of them).
    bool PlaceLoad(int& place, const LOAD& load);
    // The waiting loads inserted; the line numbers the walk holds move with them.
    void InsertWaiting();

private:
    // The loads the cases (their label lines, in table order) share, inserted before the switch
    // jump, which moves with them.
    bool HoistSwitchLoads(int& jump, const std::vector<int>& caseLines);
    // The if part over the region's lines first to end; end moves with every inserted line.
    bool HoistIfLoads(int region, int first, int& end);
    // The loads common to the paths that leave the stretch from the line on, appended to loads
    // (loads stays as it was when a path jumps back).
    void CollectBranchLoads(int line, std::vector<LOAD>& loads);
    // The jump's target line (-1 when unknown); true for a target at or before the jump and an
    // unknown one.
    bool IsBackwardJump(int index, int& targetLine);
    // The line ends the walk over a successor's first lines.
    bool EndsBranchWalk(int index);
    // The block from blockStart reads the register before its end.
    bool ReadsBeforeBlockEnd(int blockStart, int reg);
    // A forward conditional jump that gets loads placed: not after a DCMP, a jump or a label.
    bool IsIfJump(int jump);
    // Which of the loads an if shares may go before its jump.
    std::vector<LOAD> SelectIfLoads(int jump, const std::vector<LOAD>& loads);
    // The loads inserted before the compare or the jump; the count inserted (jump moves).
    int InsertIfLoads(int& jump, const std::vector<LOAD>& loads);

    // What CountJumpsTo counts, gathered in one pass over the function the first time it is
    // asked: the walk only inserts copies of loads, so no jump, label or "$" jump comes or goes
    // and a label a load names as a value stays named.
    struct LabelUses {
        bool known = false;
        // A "$" jump may land anywhere.
        bool dollarJump = false;
        // The jumps to each label (a switch counts each of its targets once).
        std::unordered_map<std::string, int> jumps;
        // The names an operand other than a jump's target holds as a token.
        std::unordered_set<std::string> named;
    };
    void GatherLabelUses();

    // A line number the walk holds while loads wait: moved when they are inserted.
    class HeldLine {
    public:
        HeldLine(CodeMoveWalk& walk, int& line) : walk_(walk) { walk_.held_.push_back(&line); }
        ~HeldLine() { walk_.held_.pop_back(); }
        HeldLine(const HeldLine&) = delete;
        HeldLine& operator=(const HeldLine&) = delete;

    private:
        CodeMoveWalk& walk_;
    };
    // The load waits in front of the line before; false when it went in at once (it may name a
    // jump table, stands in front of the first line, or the function has "$" jumps, whose
    // landings count lines).
    bool Wait(int before, const LOAD& load);
    // The line `back` lines before the line index with the waiting loads in their places; null
    // before the first line.
    const Line* LineBefore(int index, int back) const;
    // Inserts the waiting loads when one waits in front of a line after `line`.
    void InsertWaitingAfter(int line);
    // Inserts the waiting loads when a liveness or flags walk since the last look could have met
    // one in front of a line up to `last` (the highest of the loads that matter to the question).
    bool InsertWaitingSeenBy(int last);
    // The register following of the line, as it would be with the waiting loads inserted.
    void FollowSeeingWaiting(int index);
    // Follows the load PlaceLoad placed last in front of the line before (held), as the register
    // following follows it inserted there.
    void FollowPlaced(int& before);
    void NoteDollarJumps();

    std::vector<Line>& lines_;
    RegisterFacts& facts_;
    RegisterValueTable& values_;
    PassContext& context_;
    LabelUses labelUses_;
    // The placed loads, in the order of their lines (and of placing in front of the same line).
    std::vector<PendingLine> waiting_;
    // Per register, the highest line a waiting load that reads or writes it waits in front of;
    // -1 for none.
    std::array<int, 8> waitingFor_{-1, -1, -1, -1, -1, -1, -1, -1};
    int waitingLast_ = -1;
    // The highest line a waiting load that changes the flags waits in front of; -1 for none.
    int waitingFlags_ = -1;
    // Where the last placed load waits, and whether it still does.
    size_t lastWaiting_ = 0;
    bool placedWaiting_ = false;
    // How often the waiting loads went in: a count that changed means the line numbers moved.
    int insertions_ = 0;
    bool dollarJumps_ = false;
    std::vector<int*> held_;
};

} // namespace qor
