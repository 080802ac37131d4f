// The liveness walks over the current function: a register's value, the flags, the POPs ahead and
// the registers a stretch leaves alone.
#include "optimiser/Liveness.h"

#include "optimiser/JumpTargets.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/RegionMap.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterUse.h"

#include <algorithm>

namespace qor {

namespace {

// The register the frame accesses address the frame through once they are converted.
constexpr int FrameBaseRegister = 3;

} // namespace

// With returnKind 1 only R0 carries the result, with 2 both R0 and R1 do, and with 0 or less
// neither does.
bool Liveness::ReturnNeeds(int reg) const {
    const int returnKind = function_->returnKind;
    return (reg == 0 && returnKind > 0) || (reg == 1 && returnKind == 2);
}

// Answers by walking forward from the line until the register is read (needed) or overwritten (not
// needed). Whatever the walk cannot resolve, such as an unknown instruction or a label that is not
// found, counts as needed, so a false answer is the one a caller may build on.
bool Liveness::IsRegisterNeeded(int index, int reg, bool useRegionFlags) {
    const std::vector<Line>& lines = function_->lines;
    if (index < 0)
        index = 0;
    // lowestLine_ keeps the smallest line index the questions have looked at. Each place that
    // moves the walk elsewhere lowers it too, because a jump may lead above the starting line.
    lowestLine_ = std::min(lowestLine_, index);
    if (static_cast<size_t>(index) >= lines.size() || reg < 0 || reg > 7)
        return false;
    // In scope 0 the result registers count as needed at every line, without a walk.
    if (options_.scope == 0 && ReturnNeeds(reg))
        return true;
    regions_.Refresh();
    // Each walk gets fresh visit counts, so regions used up by the first walk do not make the
    // second one answer "needed" too early.
    const auto walk = [&](int start, int region) {
        StartWalk();
        return IsRegisterNeededFrom(start, region, reg, useRegionFlags);
    };
    if (walk(index, regions_.RegionBefore(index)))
        return true;
    // A label right after an unconditional jump: a caller asking here may mean the point behind
    // the jump, so the jump's destination must not need the register either.
    const Line& line = lines[static_cast<size_t>(index)];
    if (index > 0 && StartsRegion(line)) {
        const Line& before = lines[static_cast<size_t>(index) - 1];
        lowestLine_ = std::min(lowestLine_, index - 1);
        if (before.opcode == OpSJMP || before.opcode == OpLJMP) {
            int region = 0;
            const int target = jumps_.FindLabelLine(before.operand1, region);
            lowestLine_ = std::min(lowestLine_, target);
            return target < 0 || walk(target + 1, region);
        }
    }
    return false;
}

void Liveness::StartWalk() {
    if (visits_.size() < function_->regions.size())
        visits_.resize(function_->regions.size());
    // Starting a walk only changes its number, which makes all older counts stale at once. When
    // the number wraps to 0 the records are wiped, since counts from long ago could otherwise
    // match a reused number.
    if (++walk_ == 0) {
        std::fill(visits_.begin(), visits_.end(), RegionVisits{});
        walk_ = 1;
    }
}

int& Liveness::Visits(int region) {
    RegionVisits& visits = visits_[static_cast<size_t>(region)];
    // A record left by an earlier walk is reset on its first use in this one. The region must be a
    // valid index, which the callers check first.
    if (visits.walk != walk_)
        visits = {walk_, 0};
    return visits.count;
}

// True settles the question from the region's stored record. False only means that the record
// gives no answer, and the caller then has to walk the region.
bool Liveness::NeededAtEntry(int region, int reg, bool useRegionFlags) {
    const std::vector<Region>& records = function_->regions;
    if (!useRegionFlags || region < 0 || static_cast<size_t>(region) >= records.size())
        return false;
    if (!records[static_cast<size_t>(region)].neededAtEntry[static_cast<size_t>(reg)])
        return false;
    ++Visits(region);
    return true;
}

bool Liveness::NeededAtTarget(const std::string& target, int reg, bool useRegionFlags) {
    int targetRegion = 0;
    const int line = jumps_.FindLabelLine(target, targetRegion);
    if (line < 0)
        return true;
    lowestLine_ = std::min(lowestLine_, line);
    if (NeededAtEntry(targetRegion, reg, useRegionFlags))
        return true;
    return IsRegisterNeededFrom(line + 1, targetRegion, reg, useRegionFlags);
}

// Walks one region and goes on into the next by calling itself, directly at a region label or
// through NeededAtTarget at a jump.
bool Liveness::IsRegisterNeededFrom(int start, int region, int reg, bool useRegionFlags) {
    if (region < 0 || static_cast<size_t>(region) >= function_->regions.size())
        return true;
    lowestLine_ = std::min(lowestLine_, start);
    int& visits = Visits(region);
    // This bound ends the recursion in loops. A region that jumps back to its own start and never
    // mentions the register is entered with counts 0 and 1, and the third entry answers "needed".
    if (visits >= 2)
        return true;
    ++visits;
    const int count = static_cast<int>(function_->lines.size());
    for (int i = std::max(start, 0); i < count; ++i) {
        // A marked line stands for a pending load of the frame base register, which overwrites the
        // old value, so the value is dead on reaching it.
        if (!frameBaseLoadsWaiting_.empty() && frameBaseLoadsWaiting_[static_cast<size_t>(i)] &&
            reg == FrameBaseRegister)
            return false;
        const Line& line = function_->lines[static_cast<size_t>(i)];
        if (line.unknownInstruction)
            return true;
        if (line.label) {
            // Labels that start no region do not interrupt the walk.
            if (!StartsRegion(line))
                continue;
            const int next = line.label->region;
            if (NeededAtEntry(next, reg, useRegionFlags))
                return true;
            return IsRegisterNeededFrom(i + 1, next, reg, useRegionFlags);
        }
        if (line.opcode == OpNone)
            continue;
        const Verdict verdict = InstructionVerdict(i, reg, useRegionFlags);
        if (verdict != Verdict::Next)
            return verdict == Verdict::Needed;
    }
    // Running off the end of the function without a read means that nothing needs the value.
    return false;
}

// Reads are tested before writes, so an instruction that both reads and overwrites the register
// needs its old value. Next means that the line decides nothing and the walk goes on below it.
Liveness::Verdict Liveness::InstructionVerdict(int index, int reg, bool useRegionFlags) {
    const auto needed = [](bool yes) { return yes ? Verdict::Needed : Verdict::NotNeeded; };
    const Line& line = function_->lines[static_cast<size_t>(index)];
    if (facts_.NamesRegisterPart(index, reg))
        return Verdict::Needed;
    const int opcode = line.opcode;
    if (RegisterUseOf(opcode).flow == FlowForm::Opaque)
        return Verdict::Needed;
    if (opcode == OpXRET)
        return needed(ReturnNeeds(reg));
    // Only an RJMP can be the return through a register; the question reads the line before.
    if (opcode == OpRJMP && facts_.IsRegisterReturn(index))
        return needed(OperandRegister(line.operand1) == reg || ReturnNeeds(reg));
    // The walk meets a jump at nearly every region's end: its one target is followed as it stands.
    if ((opcode == OpSJMP || opcode == OpLJMP) && !line.operand1.empty())
        return needed(NeededAtTarget(line.operand1, reg, useRegionFlags));
    if (opcode == OpRJMP) {
        // A switch goes to each entry of its table; an indirect jump whose table is not known
        // may go anywhere.
        std::vector<std::string> targets;
        if (!jumps_.GetJumpTargets(index, &targets, true) || OperandRegister(line.operand1) == reg)
            return Verdict::Needed;
        return needed(std::ranges::any_of(
            targets, [&](const std::string& target) { return NeededAtTarget(target, reg, useRegionFlags); }));
    }
    if (opcode == OpLCALL || opcode == OpXCALL || opcode == OpXRCALL)
        return CallVerdict(index, reg);
    const RegisterMask bit = RegisterBit(reg);
    if (opcode == OpPseudoXCALL) {
        RegisterMask parameters = 0;
        RegisterMask preserved = 0;
        CalleeRegisterSets(line.operand1, parameters, preserved);
        // A parameter register is read by the call, and one that is not preserved loses its value
        // there. A preserved register that is no parameter falls through to the general test
        // below.
        if (parameters & bit)
            return Verdict::Needed;
        if (!(preserved & bit))
            return Verdict::NotNeeded;
    }
    int loaded = -1;
    if (facts_.ReadRegisterMask(index, true, loaded) & bit)
        return Verdict::Needed;
    if (IsJumpOpcode(opcode) && !line.operand3.empty()) {
        // Both ways of a conditional jump: the target here, the fall-through below.
        return NeededAtTarget(line.operand3, reg, useRegionFlags) ? Verdict::Needed : Verdict::Next;
    }
    return loaded == reg ? Verdict::NotNeeded : Verdict::Next;
}

// An XCALL ends the life of every register, and an XRCALL does so for all but the one holding its
// destination.
Liveness::Verdict Liveness::CallVerdict(int index, int reg) {
    const Line& line = function_->lines[static_cast<size_t>(index)];
    if (line.opcode == OpXCALL)
        return Verdict::NotNeeded;
    if (line.opcode == OpXRCALL)
        return OperandRegister(line.operand1) == reg ? Verdict::Needed : Verdict::NotNeeded;
    // A ROM routine reads and writes the registers its table entry names, and leaves the rest.
    RegisterMask reads = 0;
    RegisterMask writes = 0;
    RoutineRegisters(line.operand1, reads, writes);
    if (reads & RegisterBit(reg))
        return Verdict::Needed;
    if (writes & RegisterBit(reg))
        return Verdict::NotNeeded;
    return Verdict::Next;
}

// The marks are indexed by line, so no line may be inserted or removed until
// EndWaitingFrameBaseLoads empties them, which also switches the test in the walk off.
void Liveness::StartWaitingFrameBaseLoads() {
    frameBaseLoadsWaiting_.assign(function_->lines.size(), 0);
}

void Liveness::NoteWaitingFrameBaseLoad(int index) {
    frameBaseLoadsWaiting_[static_cast<size_t>(index)] = 1;
}

void Liveness::EndWaitingFrameBaseLoads() {
    frameBaseLoadsWaiting_.clear();
}

// True when an instruction from this line on, the line itself included, may read the flags before
// another sets them.
bool Liveness::IsCarryUsed(int index) {
    // Flags pass along the fall-through and through unconditional jumps; each line is looked at
    // once, so a loop ends the walk.
    regions_.Refresh();
    std::vector<Line>& lines = function_->lines;
    // The marks are kept from walk to walk so that a short walk costs no clearing of them all.
    if (carryWalkMarks_.size() < lines.size())
        carryWalkMarks_.resize(lines.size(), 0);
    if (++carryWalk_ == 0) {
        std::fill(carryWalkMarks_.begin(), carryWalkMarks_.end(), 0);
        carryWalk_ = 1;
    }
    int i = std::max(index, 0);
    lowestLine_ = std::min(lowestLine_, i);
    while (static_cast<size_t>(i) < lines.size()) {
        uint32_t& mark = carryWalkMarks_[static_cast<size_t>(i)];
        // Coming back to a line means the loop holds no reader, so the answer is false, unlike the
        // register walk, which answers "needed" for a loop it cannot settle.
        if (mark == carryWalk_)
            return false;
        mark = carryWalk_;
        const Line& line = lines[static_cast<size_t>(i)];
        if (line.unknownInstruction)
            return true;
        const OpcodeRegisterUse& use = RegisterUseOf(line.opcode);
        // Tested before setsFlags, so an instruction that reads the flags and sets them again
        // counts as a reader.
        if (use.readsFlags || use.flow == FlowForm::Opaque)
            return true;
        if (use.setsFlags)
            return false;
        if (line.opcode == OpSJMP || line.opcode == OpLJMP) {
            int region = 0;
            const int target = jumps_.FindLabelLine(line.operand1, region);
            if (target < 0)
                return true;
            i = target + 1;
            lowestLine_ = std::min(lowestLine_, target);
            continue;
        }
        // A return ends the walk with the flags unused, while any other jump or call through a
        // register may lead to a reader.
        if (line.opcode == OpRJMP || line.opcode == OpXRCALL)
            return !facts_.IsRegisterReturn(i);
        ++i;
    }
    return false;
}

// Sets regs[n] to 1 for each Rn popped before the next label, listed call or register return.
// Other jumps do not stop the scan, and earlier contents of regs are discarded.
void Liveness::CollectPoppedRegisters(int index, std::array<int, 8>& regs) {
    regs.fill(0);
    const std::vector<Line>& lines = function_->lines;
    for (int i = std::max(index, 0); static_cast<size_t>(i) < lines.size(); ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (line.label || line.opcode == OpXCALL || line.opcode == OpXRCALL || line.opcode == OpPseudoXCALL ||
            (line.opcode == OpRJMP && facts_.IsRegisterReturn(i)))
            return;
        if (line.opcode == OpPOP)
            if (const int reg = OperandRegister(line.operand1); reg >= 0)
                regs[static_cast<size_t>(reg)] = 1;
    }
}

// Looks at lines first up to but not including end. If they use R7 and R6 and R5 is excluded, the
// answer is 4; -1 means none is left. Whether the register's value is still wanted after the
// stretch is not examined here.
int Liveness::FindFreeRegister(int first, int end, const std::array<int, 8>& excluded) {
    RegisterMask used = 0;
    const int count = static_cast<int>(function_->lines.size());
    for (int i = std::max(first, 0); i < end && i < count; ++i)
        used |= facts_.ReadRegisterMask(i, false) | facts_.WrittenRegisterMask(i);
    for (int reg = 7; reg >= 0; --reg)
        if (!(used & RegisterBit(reg)) && !excluded[static_cast<size_t>(reg)])
            return reg;
    return -1;
}

} // namespace qor
