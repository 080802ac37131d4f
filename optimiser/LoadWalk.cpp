// The load analysis's walk: its loop, one turn at a time, and the bookkeeping of the stack of
// region walks.
#include "optimiser/LoadWalk.h"

#include "optimiser/COptim.h"
#include "optimiser/Opcodes.h"

namespace qor {

LoadWalk::LoadWalk(COptim& optim, std::vector<JumpLandings::LoadWalkPoint>* points)
    : o_(optim), regions_(optim.current->regions), lines_(optim.current->lines),
      count_(static_cast<int>(lines_.size())), scope_(optim.options.scope), points_(points) {}

std::array<bool, 8> LoadWalk::WrittenFlags(const RegisterTable& written) {
    std::array<bool, 8> flags{};
    for (size_t reg = 0; reg < flags.size(); ++reg)
        flags[reg] = !written[reg].empty();
    return flags;
}

void LoadWalk::Run() {
    Begin(0);
    if (points_)
        points_->push_back({.line = walks_.back().line, .region = 0});
    while (!walks_.empty()) {
        LoadRegionWalk& walk = walks_.back();
        if (walk.resume != LoadRegionWalk::Resume::None && ResumeAfterChild(walk))
            continue;
        if (walk.inSwitch)
            WalkSwitchTargets(walk);
        else if (walk.line >= count_)
            EndFunction(walk);
        else
            WalkLine(walk);
    }
}

bool LoadWalk::ResumeAfterChild(LoadRegionWalk& walk) {
    const LoadRegionWalk::Resume resume = walk.resume;
    walk.resume = LoadRegionWalk::Resume::None;
    o_.values.registers = walk.savedValues;
    o_.values.stack = walk.savedStack;
    if (resume == LoadRegionWalk::Resume::FallInto) {
        StoreNeeded(walk);
        walks_.pop_back();
        return true;
    }
    return resume == LoadRegionWalk::Resume::Jump;
}

void LoadWalk::EndFunction(LoadRegionWalk& walk) {
    const int kind = o_.current->returnKind;
    if (!walk.stop && kind >= 1 && walk.written[0].empty())
        walk.needed[0] = true;
    if (!walk.stop && kind == 2 && walk.written[1].empty())
        walk.needed[1] = true;
    StoreNeeded(walk);
    walks_.pop_back();
}

void LoadWalk::WalkLine(LoadRegionWalk& walk) {
    const int i = walk.line;
    const Line& line = lines_[static_cast<size_t>(i)];
    if (!walk.stop)
        o_.StepLoadWalk(i, walk.needed, walk.written);
    o_.FollowLine(i, nullptr, 0);
    walk.line = i + 1;
    std::vector<std::string> targetNames;
    if (o_.jumpTargets.GetJumpTargets(i, &targetNames, true)) {
        if (scope_ != 1)
            return;
        walk.inSwitch = true;
        for (const std::string& name : targetNames)
            if (const int t = RegionOfTarget(name); t > 0)
                walk.targets.push_back(t);
        return;
    }
    if (StartsRegion(line)) {
        EnterRegion(walk, i, line);
        return;
    }
    if (line.operand3.empty() || scope_ == 0) {
        if (line.opcode == OpXCALL || line.opcode == OpXRCALL || o_.facts.IsRegisterReturn(i))
            walk.stop = true;
        return;
    }
    if (IsJumpOpcode(line.opcode))
        FollowJump(walk, i, line);
}

void LoadWalk::Begin(int region) {
    LoadRegionWalk walk;
    walk.region = region;
    walk.line = LabelLine(region) + 1;
    o_.values.registers = regions_[static_cast<size_t>(region)].entryValues;
    o_.values.stack.clear();
    walks_.push_back(std::move(walk));
}

void LoadWalk::Descend(int region, LoadRegionWalk::Resume resume) {
    LoadRegionWalk& parent = walks_.back();
    parent.resume = resume;
    parent.savedValues = o_.values.registers;
    parent.savedStack = o_.values.stack;
    Begin(region);
}

void LoadWalk::StoreNeeded(const LoadRegionWalk& walk) {
    regions_[static_cast<size_t>(walk.region)].neededAtEntry = walk.needed;
}

void LoadWalk::Forget(int region) {
    Region& record = regions_[static_cast<size_t>(region)];
    record.unseenEntry = true;
    for (std::string& entry : record.entryValues)
        if (!entry.empty())
            entry = o_.values.NewUnknownValue(true);
}

bool LoadWalk::MayWalk(int region, int visits, int bound, int from) {
    if (visits >= bound && region <= from)
        Forget(region);
    return true;
}

int LoadWalk::LabelLine(int region) const {
    const LabelAtom* start = regions_[static_cast<size_t>(region)].start;
    return start ? start->definingLine : -1;
}

int LoadWalk::RegionOfTarget(const std::string& name) const {
    if (name.empty() || name.starts_with('$') || name.starts_with('X'))
        return -1;
    const LabelAtom* label = o_.current->FindLabel(name);
    return label && label->definingLine >= 0 && StartsRegion(lines_[static_cast<size_t>(label->definingLine)])
               ? label->region
               : -1;
}

} // namespace qor
