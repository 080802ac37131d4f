// The load analysis's walk where flow branches: the targets of a switch, the start of the next
// region, and a jump, whose target region's entry table takes what the jump carries (a compare
// with a constant just before a JZ or JNZ tells what the register holds on one of the two ways);
// and before the walk, the regions that flow it cannot follow may enter.
#include "optimiser/LoadWalk.h"

#include "common/RegisterNames.h"
#include "optimiser/JumpTargets.h"
#include "optimiser/LoadAnalysis.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/PassContext.h"
#include "optimiser/RegionMap.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterFollowing.h"
#include "optimiser/RegisterValueTable.h"

namespace qor {

namespace {

constexpr int JumpVisits = 3;
constexpr int SwitchVisits = 11;

} // namespace

void LoadWalk::WalkSwitchTargets(LoadRegionWalk& walk) {
    const int k = walk.region;
    while (walk.nextTarget < walk.targets.size()) {
        const int t = walk.targets[walk.nextTarget++];
        bool changed = false;
        const int visits = MergeRegionEntry(t, changed);
        if (changed && MayWalk(t, visits, SwitchVisits, k)) {
            Descend(t, LoadRegionWalk::Resume::Switch);
            return;
        }
    }
    LoadRegionWalk& done = walks_.back();
    done.inSwitch = false;
    done.targets.clear();
    done.nextTarget = 0;
    const int i = done.line - 1;
    if (i == count_ - 1 || (i + 1 < count_ && StartsRegion(lines_[static_cast<size_t>(i) + 1]))) {
        StoreNeeded(done);
        walks_.pop_back();
    }
}

void LoadWalk::EnterRegion(LoadRegionWalk& walk, int index, const Line& line) {
    const int next = line.label->region;
    if (scope_ == 0) {
        StoreNeeded(walk);
        walk.region = next;
        if (points_)
            points_->push_back({index + 1, next, MaskFlags(walk.needed), MaskFlags(walk.written), walk.stop});
        return;
    }
    bool changed = false;
    MergeRegionEntry(next, changed);
    if (changed) {
        Descend(next, LoadRegionWalk::Resume::FallInto);
        return;
    }
    StoreNeeded(walk);
    walks_.pop_back();
}

void LoadWalk::FollowJump(LoadRegionWalk& walk, int index, const Line& line) {
    const int k = walk.region;
    const int t = RegionOfTarget(line.operand3);
    if (t < 0)
        return;
    if (t == k) {
        // A loop back to the region's own start: nothing its entry claimed holds any more, and
        // the walk so far built on it.
        if (!regions_[static_cast<size_t>(k)].unseenEntry) {
            Forget(k);
            walks_.pop_back();
            Begin(k);
        }
        return;
    }
    // Which way a compare just before the jump went.
    RegisterTable taken = o_.values_.registers;
    RegisterTable fallThrough = o_.values_.registers;
    const Line* previous = index > 0 ? &lines_[static_cast<size_t>(index) - 1] : nullptr;
    const auto specialise = [](RegisterTable& table, int reg, const std::string& value) {
        if (reg >= 0 && reg < 8)
            table[static_cast<size_t>(reg)] =
                value + ":" + RegisterValueTable::AliasText(table[static_cast<size_t>(reg)]);
    };
    if (previous && previous->opcode == OpCPI && (line.opcode == OpJZ || line.opcode == OpJNZ)) {
        const int reg = IsByteRegister(previous->operand1) ? -1 : OperandRegister(previous->operand1);
        specialise(line.opcode == OpJZ ? taken : fallThrough, reg, previous->operand2);
    } else if (line.opcode == OpJRZ || line.opcode == OpJRNZ) {
        const int reg = OperandRegister(line.operand1);
        specialise(line.opcode == OpJRZ ? taken : fallThrough, reg, "0");
    }
    o_.values_.registers = taken;
    bool changed = false;
    const int visits = MergeRegionEntry(t, changed);
    o_.values_.registers = fallThrough;
    if (changed && MayWalk(t, visits, JumpVisits, k))
        Descend(t, LoadRegionWalk::Resume::Jump);
}

void LoadWalk::MarkUnseenEntries() {
    const std::vector<Line>& lines = lines_;
    std::vector<Region>& regions = regions_;
    const auto regionOf = [&](const std::string& name) {
        const LabelAtom* label = o_.function_->FindLabel(name);
        return label && label->definingLine >= 0 && StartsRegion(lines[static_cast<size_t>(label->definingLine)])
                   ? label->region
                   : -1;
    };
    const auto markAll = [&] {
        for (size_t region = 1; region < regions.size(); ++region)
            regions[region].unseenEntry = true;
    };
    for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
        const Line& line = lines[static_cast<size_t>(index)];
        if (line.opcode == OpRJMP && !o_.facts_.IsRegisterReturn(index) &&
            !o_.jumps_.GetJumpTargets(index, nullptr, true)) {
            markAll();
            return;
        }
        const bool jump = IsJumpOpcode(line.opcode) && !line.operand3.empty();
        if (jump && line.operand3.starts_with('$')) {
            const int landing = o_.jumps_.DollarTargetLine(index);
            if (landing < 0 || o_.regions_.RegionBefore(landing + 1) != o_.regions_.RegionBefore(index + 1)) {
                markAll();
                return;
            }
        }
        // A region label handed around as a value is a target the walk does not know of.
        for (const std::string* operand : {&line.operand1, &line.operand2, &line.operand3}) {
            if (operand->empty() || (jump && *operand == line.operand3))
                continue;
            if (const int region = regionOf(*operand); region > 0)
                regions[static_cast<size_t>(region)].unseenEntry = true;
        }
    }
}

} // namespace qor
