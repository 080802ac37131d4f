// If/switch code move: a register load that the successors of a branch begin with is copied in
// front of the branch (before the indirect jump of a switch; before the compare or the
// conditional jump of an if). The pass only inserts; the copies left at the start of the
// successors are what the register follow afterwards finds redundant.
//
// Since the copies stay, a placed load only has to leave everything else as it was: it is placed
// only where the register's old value is no longer needed on any way out of the branch (also on
// the ways whose successor does not begin with the load), and a load that changes the flags
// ($LWBPADI) never between a compare and its jump or where a successor still reads the flags.
#include "optimiser/CodeMove.h"

#include "optimiser/CodeMoveWalk.h"
#include "optimiser/LineText.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterUse.h"

#include <algorithm>

namespace qor {

namespace {

void RemoveDuplicateTexts(std::vector<std::string>& texts) {
    std::vector<std::string> unique;
    for (std::string& text : texts)
        if (std::find(unique.begin(), unique.end(), text) == unique.end())
            unique.push_back(std::move(text));
    texts = std::move(unique);
}

} // namespace

bool CodeMoveWalk::PlaceLoad(int& place, const LOAD& load) {
    // Locked lines stay together. ("$" jumps need no care here: a function with one has no label
    // that only one jump reaches.)
    const Line* before = LineBefore(place, 1);
    if (lines_[static_cast<size_t>(place)].locked || (before && before->locked))
        return false;
    // A walk that met a waiting load of the register, or one that changes the flags, is asked
    // again with the loads inserted; the others pass the waiting loads by.
    context_.TakeLowestLineWalked();
    bool needed = context_.IsRegisterNeeded(place, load.destination, true);
    if (InsertWaitingSeenBy(waitingFor_[static_cast<size_t>(load.destination)]))
        needed = context_.IsRegisterNeeded(place, load.destination, true);
    if (needed)
        return false;
    if (load.opcode == OpPseudoLWBPADI) {
        context_.TakeLowestLineWalked();
        bool used = context_.IsCarryUsed(place);
        if (InsertWaitingSeenBy(waitingFlags_))
            used = context_.IsCarryUsed(place);
        if (used)
            return false;
    }
    placedWaiting_ = Wait(place, load);
    return true;
}

bool CodeMoveWalk::HoistSwitchLoads(int& jump, const std::vector<int>& caseLines) {
    if (caseLines.empty())
        return false;
    const int jumpRegister = OperandRegister(lines_[static_cast<size_t>(jump)].operand1);
    RegisterMask read = jumpRegister >= 0 ? RegisterBit(jumpRegister) : 0;
    std::vector<LOAD> common;
    CollectLeadingLoads(caseLines.front() + 1, common);
    for (size_t k = 1; k < caseLines.size(); ++k) {
        std::vector<LOAD> next;
        CollectLeadingLoads(caseLines[k] + 1, next);
        IntersectLoads(caseLines[k - 1] + 1, common, std::move(next));
    }
    bool changed = false;
    for (const LOAD& load : common) {
        const RegisterMask own = RegisterBit(load.destination);
        if (load.destination == jumpRegister)
            continue;
        const bool frameBase = load.opcode == OpPseudoLWBPADI;
        if (BlockCount(load) < 2 || (load.destination == 3 && !frameBase) ||
            OperandNamesAnyRegister(load.operand2, read)) {
            read |= own;
            continue;
        }
        // A load that cannot go before the jump leaves the loads that use its value behind too.
        if (!PlaceLoad(jump, load)) {
            read |= own;
            continue;
        }
        changed = true;
    }
    return changed;
}

bool CodeMoveWalk::Run() {
    bool changed = false;
    context_.RefreshLabelLines();
    NoteDollarJumps();
    // Switches: the cases reached only from their table.
    int i = 0;
    const HeldLine heldSwitch(*this, i);
    for (; i < static_cast<int>(lines_.size()); ++i) {
        std::vector<std::string> targets;
        if (lines_[static_cast<size_t>(i)].opcode != OpRJMP || !context_.GetJumpTargets(i, &targets, true))
            continue;
        RemoveDuplicateTexts(targets);
        std::vector<int> caseLines;
        const auto findCases = [&] {
            caseLines.clear();
            for (const std::string& target : targets) {
                const int line = context_.LabelIndex(target);
                if (line >= 0 && CountJumpsTo(line) == 1)
                    caseLines.push_back(line);
            }
        };
        const int insertions = insertions_;
        findCases();
        // The walks over the cases start behind their labels; a load waiting further on would be
        // in their way.
        if (!caseLines.empty())
            InsertWaitingAfter(*std::min_element(caseLines.begin(), caseLines.end()));
        if (insertions_ != insertions)
            findCases();
        if (HoistSwitchLoads(i, caseLines)) {
            changed = true;
            context_.RefreshLabelLines();
        }
    }
    InsertWaiting();
    if (context_.options.scope != 1)
        return changed;
    int index = 0;
    int last = 0;
    const HeldLine heldIndex(*this, index);
    const HeldLine heldLast(*this, last);
    for (; index < static_cast<int>(lines_.size()); ++index) {
        int region = 0;
        int first = 0;
        if (!context_.GetRegion(index, region, first, last))
            continue;
        if (HoistIfLoads(region, first, last)) {
            changed = true;
            context_.RefreshLabelLines();
        }
    }
    InsertWaiting();
    return changed;
}

bool MoveIfSwitchCode(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context) {
    return CodeMoveWalk(function, facts, values, context).Run();
}

} // namespace qor
