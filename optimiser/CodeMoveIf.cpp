// The if part of the code move: along a region, each forward conditional jump whose ways out
// begin with the same loads gets them in front of its compare (or of a register jump), and the
// frame base last loaded into R3 on the way goes with them when the successors need it.
#include "optimiser/CodeMoveWalk.h"

#include "common/RegisterNames.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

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

} // namespace

bool CodeMoveWalk::IsIfJump(int jump) {
    const auto hasTarget = [](const Line* line) {
        return line && IsJumpOpcode(line->opcode) && !line->operand3.empty();
    };
    const Line* compare = LineBefore(jump, 1);
    if ((compare && compare->opcode == OpDCMP) || hasTarget(LineBefore(jump, 2)))
        return false;
    if (IsRegisterJump(lines_[static_cast<size_t>(jump)].opcode))
        return true;
    // The other loads go in before the line that sets the flags: an instruction the jump follows.
    return compare && !compare->label && compare->opcode != OpNone;
}

bool CodeMoveWalk::HoistIfLoads(int region, int first, int& end) {
    bool changed = false;
    context_.StartRegionValues(region);
    // The last frame base loaded into R3 on the way, while R3 keeps it.
    std::string frameBase;
    int frameBaseLine = -1;
    int a = first;
    const HeldLine heldLine(*this, a);
    const HeldLine heldFrameBase(*this, frameBaseLine);
    for (; a <= end && a < static_cast<int>(lines_.size()); ++a) {
        // A join's following forgets what the lines from the jump on write, and a jump to a join
        // what the lines from the join on write: the waiting loads among them too.
        const Line& at = lines_[static_cast<size_t>(a)];
        if ((at.label && !StartsRegion(at)) || (IsJumpOpcode(at.opcode) && at.operand3.starts_with('X')))
            InsertWaiting();
        FollowSeeingWaiting(a);
        const Line& line = lines_[static_cast<size_t>(a)];
        if (line.opcode == OpPseudoLWBPADI && facts_.LoadedRegister(a) == 3) {
            frameBase = line.operand2;
            frameBaseLine = a;
        } else if (facts_.WrittenRegisterMask(a) & RegisterBit(3)) {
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
        if (InsertIfLoads(a, SelectIfLoads(a, loads)) > 0)
            changed = true;
    }
    return changed;
}

std::vector<LOAD> CodeMoveWalk::SelectIfLoads(int jump, const std::vector<LOAD>& loads) {
    const Line& line = lines_[static_cast<size_t>(jump)];
    const Line& compare = *LineBefore(jump, 1);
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
        if (BlockCount(load) < 2) {
            const bool neededLater =
                std::any_of(loads.begin() + static_cast<std::ptrdiff_t>(k) + 1, loads.end(), [&](const LOAD& later) {
                    return BlockCount(later) >= 2 && OperandNamesRegister(later.operand2, load.destination);
                });
            if (!neededLater)
                continue;
        }
        if (load.opcode == OpPseudoLWBPADI) {
            const bool afterCompare = registerJump || compared >= 0;
            if (!afterCompare || compared == load.destination ||
                values_.RegisterValue(3) == FrameAddressValue(load.operand2)) {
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

int CodeMoveWalk::InsertIfLoads(int& jump, const std::vector<LOAD>& loads) {
    const bool registerJump = IsRegisterJump(lines_[static_cast<size_t>(jump)].opcode);
    int place = registerJump ? jump : jump - 1;
    const HeldLine heldPlace(*this, place);
    const Line& at = lines_[static_cast<size_t>(place)];
    // A compare routine takes its operands in R4 and R5.
    const RegisterMask placeRegisters =
        at.opcode == OpLCALL ? RegisterBit(4) | RegisterBit(5) : facts_.ReadRegisterMask(place, false);
    bool atJump = false;
    int inserted = 0;
    for (const LOAD& load : loads) {
        const bool frameBase = load.opcode == OpPseudoLWBPADI;
        if (!frameBase && !atJump && !registerJump && (placeRegisters & RegisterBit(load.destination)))
            atJump = true;
        const bool atPlace = frameBase || !atJump;
        int where = atPlace ? place : jump;
        const HeldLine heldWhere(*this, where);
        if (!PlaceLoad(where, load))
            continue;
        ++inserted;
        FollowPlaced(where);
    }
    return inserted;
}

} // namespace qor
