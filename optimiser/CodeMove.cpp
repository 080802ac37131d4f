// If/switch code move: a register load that the successors of a branch begin with is copied in
// front of the branch (before the indirect jump of a switch; before the compare or the
// conditional jump of an if). The pass only inserts; the copies left at the start of the
// successors are what the register follow afterwards finds redundant.
//
// Since the copies stay, a placed load only has to leave everything else as it was: it is placed
// only where the register's old value is no longer needed on any way out of the branch (also on
// the ways whose successor does not begin with the load), and a load that changes the flags
// ($LWBPADI) never between a compare and its jump or where a successor still reads the flags.
#include "optimiser/COptim.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/RegisterUse.h"

#include <algorithm>

namespace qor {

namespace {

bool IsRegisterJump(int opcode) {
    return opcode == OpJRZ || opcode == OpJRNZ;
}

// The frame address the register table shows for $LWBPADI r,offset.
std::string FrameAddressValue(const std::string& offset) {
    return "*BP" + std::string(offset.starts_with('-') || offset.starts_with('+') ? "" : "+") + offset;
}

size_t CountOf(const LOAD& load) {
    return load.tooManyBlocks ? 0 : load.blockLines.size();
}

} // namespace

bool COptim::PlaceLoad(int& place, const LOAD& load) {
    // Locked lines stay together. ("$" jumps need no care here: a function with one has no label
    // that only one jump reaches.)
    const std::vector<Line>& lines = current->lines;
    if (lines[static_cast<size_t>(place)].locked || (place > 0 && lines[static_cast<size_t>(place) - 1].locked))
        return false;
    if (IsRegisterNeeded(place, load.destination, true))
        return false;
    if (load.opcode == OpPseudoLWBPADI && IsCarryUsed(place))
        return false;
    InsertInstruction(place, load.opcode, load.operand1, load.operand2, false);
    return true;
}

bool COptim::HoistSwitchLoads(int& jump, const std::vector<int>& caseLines) {
    if (caseLines.empty())
        return false;
    const int jumpRegister = OperandRegister(current->lines[static_cast<size_t>(jump)].operand1);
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
        if (CountOf(load) < 2 || (load.destination == 3 && !frameBase) || NamesAnyRegister(load.operand2, read)) {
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

bool COptim::IsIfJump(int jump) {
    const std::vector<Line>& lines = current->lines;
    const auto hasTarget = [](const Line& line) { return IsJumpOpcode(line.opcode) && !line.operand3.empty(); };
    const Line* compare = jump >= 1 ? &lines[static_cast<size_t>(jump) - 1] : nullptr;
    if ((compare && compare->opcode == OpDCMP) || (jump >= 2 && hasTarget(lines[static_cast<size_t>(jump) - 2])))
        return false;
    if (IsRegisterJump(lines[static_cast<size_t>(jump)].opcode))
        return true;
    // The other loads go in before the line that sets the flags: an instruction the jump follows.
    return compare && !compare->label && compare->opcode != OpNone;
}

bool COptim::HoistIfLoads(int region, int first, int& end) {
    std::vector<Line>& lines = current->lines;
    bool changed = false;
    StartRegionValues(region);
    // The last frame base loaded into R3 on the way, while R3 keeps it.
    std::string frameBase;
    int frameBaseLine = -1;
    for (int a = first; a <= end && a < static_cast<int>(lines.size()); ++a) {
        int suggested = OpLW;
        FollowLine(a, &suggested, 0);
        const Line& line = lines[static_cast<size_t>(a)];
        if (line.opcode == OpPseudoLWBPADI && facts.LoadedRegister(a) == 3) {
            frameBase = line.operand2;
            frameBaseLine = a;
        } else if (facts.WrittenRegisterMask(a) & RegisterBit(3)) {
            frameBase.clear();
            frameBaseLine = -1;
        }
        if (line.opcode == OpSJMP || line.opcode == OpLJMP)
            break;
        if (line.label || !IsJumpOpcode(line.opcode) || line.operand3.empty())
            continue;
        int target = -1;
        if (IsBackwardJump(a, target))
            continue;
        std::vector<LOAD> loads;
        if (frameBaseLine >= 0) {
            LOAD base;
            base.destination = 3;
            base.opcode = OpPseudoLWBPADI;
            base.operand1 = RegisterName(3);
            base.operand2 = frameBase;
            base.blockLines = {frameBaseLine};
            loads.push_back(std::move(base));
        }
        CollectBranchLoads(a, loads);
        if (!IsIfJump(a))
            continue;
        const int inserted = InsertIfLoads(a, SelectIfLoads(a, loads));
        if (inserted > 0) {
            changed = true;
            end += inserted;
        }
    }
    return changed;
}

std::vector<LOAD> COptim::SelectIfLoads(int jump, const std::vector<LOAD>& loads) {
    const Line& line = current->lines[static_cast<size_t>(jump)];
    const Line& compare = current->lines[static_cast<size_t>(jump) - 1];
    const bool registerJump = IsRegisterJump(line.opcode);
    RegisterMask blocked = 0;
    if (registerJump && OperandRegister(line.operand1) >= 0)
        blocked |= RegisterBit(OperandRegister(line.operand1));
    const int compared = compare.opcode == OpCMP || compare.opcode == OpCPI ? OperandRegister(compare.operand1) : -1;
    std::vector<LOAD> kept;
    for (size_t k = 0; k < loads.size(); ++k) {
        const LOAD& load = loads[k];
        const RegisterMask own = RegisterBit(load.destination);
        if (blocked & own)
            continue;
        if (CountOf(load) < 2) {
            const bool neededLater =
                std::any_of(loads.begin() + static_cast<std::ptrdiff_t>(k) + 1, loads.end(), [&](const LOAD& later) {
                    return CountOf(later) >= 2 && NamesRegister(later.operand2, load.destination);
                });
            if (!neededLater)
                continue;
        }
        if (load.opcode == OpPseudoLWBPADI) {
            const bool afterCompare = registerJump || compared >= 0;
            if (!afterCompare || compared == load.destination ||
                values.RegisterValue(3) == FrameAddressValue(load.operand2)) {
                blocked |= own;
                continue;
            }
            kept.push_back(load);
            continue;
        }
        if ((load.opcode == OpLX || load.opcode == OpPseudoLX) && IndexRegister(load.operand2) >= 0 &&
            (blocked & RegisterBit(IndexRegister(load.operand2))))
            continue;
        if (load.destination == 3) {
            blocked |= own;
            continue;
        }
        kept.push_back(load);
    }
    return kept;
}

int COptim::InsertIfLoads(int& jump, const std::vector<LOAD>& loads) {
    const bool registerJump = IsRegisterJump(current->lines[static_cast<size_t>(jump)].opcode);
    int place = registerJump ? jump : jump - 1;
    const Line& at = current->lines[static_cast<size_t>(place)];
    // A compare routine takes its operands in R4 and R5.
    const RegisterMask placeRegisters =
        at.opcode == OpLCALL ? RegisterBit(4) | RegisterBit(5) : facts.ReadRegisterMask(place, false);
    bool atJump = false;
    int inserted = 0;
    for (const LOAD& load : loads) {
        const bool frameBase = load.opcode == OpPseudoLWBPADI;
        if (!frameBase && !atJump && !registerJump && (placeRegisters & RegisterBit(load.destination)))
            atJump = true;
        const bool atPlace = frameBase || !atJump;
        int where = atPlace ? place : jump;
        const int line = where;
        if (!PlaceLoad(where, load))
            continue;
        ++inserted;
        ++jump;
        if (atPlace)
            ++place;
        int suggested = OpLW;
        FollowLine(line, &suggested, 0);
    }
    return inserted;
}

bool COptim::MoveIfSwitchCode() {
    bool changed = false;
    RefreshLabelLines();
    // Switches: the cases reached only from their table.
    for (int i = 0; i < static_cast<int>(current->lines.size()); ++i) {
        std::vector<std::string> targets;
        if (current->lines[static_cast<size_t>(i)].opcode != OpRJMP || !GetJumpTargets(i, &targets, true))
            continue;
        RemoveDuplicateTexts(targets);
        std::vector<int> caseLines;
        for (const std::string& target : targets) {
            const int line = LabelIndex(target);
            if (line >= 0 && CountJumpsTo(line) == 1)
                caseLines.push_back(line);
        }
        if (HoistSwitchLoads(i, caseLines)) {
            changed = true;
            RefreshLabelLines();
        }
    }
    if (options.scope != 1)
        return changed;
    for (int index = 0; index < static_cast<int>(current->lines.size()); ++index) {
        int region = 0;
        int first = 0;
        int last = 0;
        if (!GetRegion(index, region, first, last))
            continue;
        if (HoistIfLoads(region, first, last)) {
            changed = true;
            RefreshLabelLines();
        }
    }
    return changed;
}

void COptim::RemoveDuplicateTexts(std::vector<std::string>& texts) {
    std::vector<std::string> unique;
    for (std::string& text : texts)
        if (std::find(unique.begin(), unique.end(), text) == unique.end())
            unique.push_back(std::move(text));
    texts = std::move(unique);
}

} // namespace qor
