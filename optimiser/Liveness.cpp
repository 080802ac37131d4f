// Whether a register's value is still read, walked along every path the code can take. Where the
// walk cannot tell where control goes (an unknown label, a "$" target, an indirect jump without
// its table, a subroutine or ROM call, an instruction the optimiser does not know), or reaches a
// region a third time in one query, the answer is "needed": a wrong "needed" only costs an
// optimisation, a wrong "not needed" deletes a live value.
#include "optimiser/COptim.h"

#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include <algorithm>

namespace qor {

namespace {

// The register the frame accesses address the frame through once they are converted.
constexpr int FrameBaseRegister = 3;

bool ReturnNeeds(int returnKind, int reg) {
    return (reg == 0 && returnKind > 0) || (reg == 1 && returnKind == 2);
}

} // namespace

bool COptim::IsRegisterNeeded(int index, int reg, bool useRegionFlags) {
    const std::vector<Line>& lines = current->lines;
    if (index < 0)
        index = 0;
    if (static_cast<size_t>(index) >= lines.size() || reg < 0 || reg > 7)
        return false;
    if (options.scope == 0 && ReturnNeeds(current->returnKind, reg))
        return true;
    RefreshLabelLines();
    const auto walk = [&](int start, int region) {
        StartLivenessWalk();
        return IsRegisterNeededFrom(start, region, reg, useRegionFlags);
    };
    if (walk(index, RegionBefore(index)))
        return true;
    // A label right after an unconditional jump: a caller asking here may mean the point behind
    // the jump, so the jump's destination must not need the register either.
    const Line& line = lines[static_cast<size_t>(index)];
    if (index > 0 && StartsRegion(line)) {
        const Line& before = lines[static_cast<size_t>(index) - 1];
        if (before.opcode == OpSJMP || before.opcode == OpLJMP) {
            int region = 0;
            const int target = FindLabelLine(before.operand1, region);
            return target < 0 || walk(target + 1, region);
        }
    }
    return false;
}

void COptim::StartLivenessWalk() {
    if (livenessVisits_.size() < current->regions.size())
        livenessVisits_.resize(current->regions.size());
    if (++livenessWalk_ == 0) {
        std::fill(livenessVisits_.begin(), livenessVisits_.end(), RegionVisits{});
        livenessWalk_ = 1;
    }
}

int& COptim::LivenessVisits(int region) {
    RegionVisits& visits = livenessVisits_[static_cast<size_t>(region)];
    if (visits.walk != livenessWalk_)
        visits = {livenessWalk_, 0};
    return visits.count;
}

bool COptim::IsRegisterNeededFrom(int start, int region, int reg, bool useRegionFlags) {
    std::vector<Region>& records = current->regions;
    if (region < 0 || static_cast<size_t>(region) >= records.size())
        return true;
    int& visits = LivenessVisits(region);
    if (visits >= 2)
        return true;
    ++visits;
    const auto neededAtEntry = [&](int target) {
        if (!useRegionFlags || target < 0 || static_cast<size_t>(target) >= records.size())
            return false;
        if (!records[static_cast<size_t>(target)].neededAtEntry[static_cast<size_t>(reg)])
            return false;
        ++LivenessVisits(target);
        return true;
    };
    // Follows a jump to a label: true when the register is (or may be) read there.
    const auto followTarget = [&](const std::string& target) {
        int targetRegion = 0;
        const int line = FindLabelLine(target, targetRegion);
        if (line < 0)
            return true;
        if (neededAtEntry(targetRegion))
            return true;
        return IsRegisterNeededFrom(line + 1, targetRegion, reg, useRegionFlags);
    };
    const int count = static_cast<int>(current->lines.size());
    for (int i = std::max(start, 0); i < count; ++i) {
        if (!frameBaseLoadsWaiting_.empty() && frameBaseLoadsWaiting_[static_cast<size_t>(i)] &&
            reg == FrameBaseRegister)
            return false;
        const Line& line = current->lines[static_cast<size_t>(i)];
        if (line.unknownInstruction)
            return true;
        if (line.label) {
            if (!StartsRegion(line))
                continue;
            const int next = line.label->region;
            if (neededAtEntry(next))
                return true;
            return IsRegisterNeededFrom(i + 1, next, reg, useRegionFlags);
        }
        if (line.opcode == OpNone)
            continue;
        if (facts.NamesRegisterPart(i, reg))
            return true;
        const OpcodeRegisterUse& use = RegisterUseOf(line.opcode);
        if (use.flow == FlowForm::Opaque)
            return true;
        if (line.opcode == OpXRET)
            return ReturnNeeds(current->returnKind, reg);
        if (facts.IsRegisterReturn(i))
            return OperandRegister(line.operand1) == reg || ReturnNeeds(current->returnKind, reg);
        std::vector<std::string> targets;
        if (GetJumpTargets(i, &targets, true)) {
            if (line.opcode == OpRJMP && OperandRegister(line.operand1) == reg)
                return true;
            for (const std::string& target : targets)
                if (followTarget(target))
                    return true;
            return false;
        }
        // An indirect jump whose table is not known may go anywhere.
        if (line.opcode == OpRJMP)
            return true;
        if (line.opcode == OpLCALL) {
            RegisterMask reads = 0;
            RegisterMask writes = 0;
            RoutineRegisters(line.operand1, reads, writes);
            if (reads & RegisterBit(reg))
                return true;
            if (writes & RegisterBit(reg))
                return false;
            continue;
        }
        if (line.opcode == OpXCALL)
            return false;
        if (line.opcode == OpXRCALL)
            return OperandRegister(line.operand1) == reg;
        if (facts.CallReads(i, reg))
            return true;
        if (!facts.CallPreserves(i, reg))
            return false;
        if (facts.ReadsRegister(i, reg, true))
            return true;
        if (IsJumpOpcode(line.opcode) && !line.operand3.empty()) {
            // Both ways of a conditional jump: the target here, the fall-through below.
            if (followTarget(line.operand3))
                return true;
            continue;
        }
        if (facts.LoadsRegister(i, reg))
            return false;
    }
    return false;
}

bool COptim::IsCarryUsed(int index) {
    // Flags pass along the fall-through and through unconditional jumps; each line is looked at
    // once, so a loop ends the walk.
    RefreshLabelLines();
    // The marks are kept from walk to walk so that a short walk costs no clearing of them all.
    if (carryWalkMarks_.size() < current->lines.size())
        carryWalkMarks_.resize(current->lines.size(), 0);
    if (++carryWalk_ == 0) {
        std::fill(carryWalkMarks_.begin(), carryWalkMarks_.end(), 0);
        carryWalk_ = 1;
    }
    int i = std::max(index, 0);
    while (static_cast<size_t>(i) < current->lines.size()) {
        uint32_t& mark = carryWalkMarks_[static_cast<size_t>(i)];
        if (mark == carryWalk_)
            return false;
        mark = carryWalk_;
        const Line& line = current->lines[static_cast<size_t>(i)];
        if (line.unknownInstruction)
            return true;
        const OpcodeRegisterUse& use = RegisterUseOf(line.opcode);
        if (use.readsFlags || use.flow == FlowForm::Opaque)
            return true;
        if (use.setsFlags)
            return false;
        if (line.opcode == OpSJMP || line.opcode == OpLJMP) {
            int region = 0;
            const int target = FindLabelLine(line.operand1, region);
            if (target < 0)
                return true;
            i = target + 1;
            continue;
        }
        if (line.opcode == OpRJMP || line.opcode == OpXRCALL)
            return !facts.IsRegisterReturn(i);
        ++i;
    }
    return false;
}

void COptim::CollectPoppedRegisters(int index, std::array<int, 8>& regs) {
    regs.fill(0);
    for (int i = std::max(index, 0); static_cast<size_t>(i) < current->lines.size(); ++i) {
        const Line& line = current->lines[static_cast<size_t>(i)];
        if (line.label || line.opcode == OpXCALL || line.opcode == OpXRCALL || line.opcode == OpPseudoXCALL ||
            facts.IsRegisterReturn(i))
            return;
        if (line.opcode == OpPOP)
            if (const int reg = OperandRegister(line.operand1); reg >= 0)
                regs[static_cast<size_t>(reg)] = 1;
    }
}

int COptim::FindFreeRegister(int first, int end, const std::array<int, 8>& excluded) {
    RegisterMask used = 0;
    const int count = static_cast<int>(current->lines.size());
    for (int i = std::max(first, 0); i < end && i < count; ++i)
        used |= facts.ReadRegisterMask(i, false) | facts.WrittenRegisterMask(i);
    for (int reg = 7; reg >= 0; --reg)
        if (!(used & RegisterBit(reg)) && !excluded[static_cast<size_t>(reg)])
            return reg;
    return -1;
}

// The variable whose words start at the highest offset not above the one asked for (the second
// word of a long belongs to the long), whatever order the compiler declared the variables in:
// from BP-1 downward as often as in ascending offsets.
int COptim::FindLocalSlot(int offset) {
    const std::vector<int>& offsets = current->localOffsets;
    if (offsets.empty())
        return -1;
    const auto [lowest, highest] = std::ranges::minmax(offsets);
    if (offset < lowest || offset > highest)
        return -1;
    int found = -1;
    for (size_t slot = 0; slot < offsets.size(); ++slot)
        if (offsets[slot] <= offset && (found < 0 || offsets[slot] > offsets[static_cast<size_t>(found)]))
            found = static_cast<int>(slot);
    return found;
}

} // namespace qor
