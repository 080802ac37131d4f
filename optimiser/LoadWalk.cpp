// The load analysis's walk: its loop, one turn at a time, the bookkeeping of the stack of region
// walks, the step over one line and the merge of what a walk carries into a region's entry table.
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

#include <algorithm>

namespace qor {

namespace {

std::string ValuePart(const std::string& text) {
    return text.substr(0, text.find(':'));
}

// Two unknown values with the same aliases say the same: nothing is known of the value.
bool SameEntry(const std::string& a, const std::string& b) {
    return a == b || (a.starts_with('?') && b.starts_with('?') &&
                      RegisterValueTable::AliasText(a) == RegisterValueTable::AliasText(b));
}

} // namespace

LoadWalk::LoadWalk(LoadAnalysis& analysis, std::vector<JumpLandings::LoadWalkPoint>* points)
    : o_(analysis), regions_(analysis.function_->regions), lines_(analysis.function_->lines),
      count_(static_cast<int>(lines_.size())), scope_(analysis.options_.scope), points_(points) {}

std::array<bool, 8> LoadWalk::MaskFlags(RegisterMask mask) {
    std::array<bool, 8> flags{};
    for (size_t reg = 0; reg < flags.size(); ++reg)
        flags[reg] = (mask & RegisterBit(static_cast<int>(reg))) != 0;
    return flags;
}

RegisterMask LoadWalk::FlagsMask(const std::array<bool, 8>& flags) {
    RegisterMask mask = 0;
    for (size_t reg = 0; reg < flags.size(); ++reg)
        if (flags[reg])
            mask |= RegisterBit(static_cast<int>(reg));
    return mask;
}

void LoadWalk::NeedReturned(int returnKind, RegisterMask written, RegisterMask& needed) {
    RegisterMask returned = 0;
    if (returnKind >= 1)
        returned |= RegisterBit(0);
    if (returnKind == 2)
        returned |= RegisterBit(1);
    needed |= static_cast<RegisterMask>(returned & ~written);
}

void LoadWalk::RunInOrder() {
    // What Begin(0) and the turns of WalkLine, EnterRegion and EndFunction do with this scope.
    int region = 0;
    const int first = LabelLine(0) + 1;
    // The entries were cleared before the walk: most assignments here are of empty texts.
    const RegisterTable& entry = regions_.front().entryValues;
    for (size_t reg = 0; reg < entry.size(); ++reg) {
        if (entry[reg].empty())
            o_.values_.registers[reg].clear();
        else
            o_.values_.registers[reg] = entry[reg];
    }
    o_.values_.stack.clear();
    RegisterMask needed = 0;
    RegisterMask written = 0;
    bool stop = false;
    if (points_)
        points_->push_back({.line = first, .region = 0});
    for (int i = first; i < count_; ++i) {
        const Line& line = lines_[static_cast<size_t>(i)];
        if (!stop)
            StepLine(*o_.function_, o_.facts_, i, needed, written);
        const int opcode = line.opcode;
        const bool mayJump = opcode == OpSJMP || opcode == OpLJMP || opcode == OpRJMP;
        if (mayJump && o_.jumps_.GetJumpTargets(i, nullptr, true))
            continue;
        if (StartsRegion(line)) {
            regions_[static_cast<size_t>(region)].neededAtEntry = MaskFlags(needed);
            region = line.label->region;
            if (points_)
                points_->push_back({i + 1, region, MaskFlags(needed), MaskFlags(written), stop});
            continue;
        }
        if (!stop && StopsWalk(o_.facts_, line, i))
            stop = true;
    }
    if (!stop)
        NeedReturned(o_.function_->returnKind, written, needed);
    regions_[static_cast<size_t>(region)].neededAtEntry = MaskFlags(needed);
}

void LoadWalk::Run() {
    if (scope_ == 0) {
        RunInOrder();
        return;
    }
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
    o_.values_.registers = walk.savedValues;
    o_.values_.stack = walk.savedStack;
    if (resume == LoadRegionWalk::Resume::FallInto) {
        StoreNeeded(walk);
        walks_.pop_back();
        return true;
    }
    return resume == LoadRegionWalk::Resume::Jump;
}

void LoadWalk::EndFunction(LoadRegionWalk& walk) {
    if (!walk.stop)
        NeedReturned(o_.function_->returnKind, walk.written, walk.needed);
    StoreNeeded(walk);
    walks_.pop_back();
}

void LoadWalk::WalkLine(LoadRegionWalk& walk) {
    const int i = walk.line;
    const Line& line = lines_[static_cast<size_t>(i)];
    if (!walk.stop)
        StepLine(*o_.function_, o_.facts_, i, walk.needed, walk.written);
    // Taking the regions one after the other, no register table is merged into an entry: every
    // region enters knowing nothing, and what the registers hold matters to no result of the
    // walk (the resumed walk skips the following too). Every pass that follows registers starts
    // from a region's entry table, never from what this walk leaves.
    if (scope_ != 0)
        o_.following_.FollowLine(i, nullptr, 0);
    walk.line = i + 1;
    // Only the plain and the indirect jumps have targets of their own.
    const bool mayJump = line.opcode == OpSJMP || line.opcode == OpLJMP || line.opcode == OpRJMP;
    std::vector<std::string> targetNames;
    if (mayJump && o_.jumps_.GetJumpTargets(i, &targetNames, true)) {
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
        if (!walk.stop && StopsWalk(o_.facts_, line, i))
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
    o_.values_.registers = regions_[static_cast<size_t>(region)].entryValues;
    o_.values_.stack.clear();
    walks_.push_back(std::move(walk));
}

void LoadWalk::Descend(int region, LoadRegionWalk::Resume resume) {
    LoadRegionWalk& parent = walks_.back();
    parent.resume = resume;
    parent.savedValues = o_.values_.registers;
    parent.savedStack = o_.values_.stack;
    Begin(region);
}

void LoadWalk::StoreNeeded(const LoadRegionWalk& walk) {
    regions_[static_cast<size_t>(walk.region)].neededAtEntry = MaskFlags(walk.needed);
}

void LoadWalk::Forget(int region) {
    Region& record = regions_[static_cast<size_t>(region)];
    record.unseenEntry = true;
    for (std::string& entry : record.entryValues)
        if (!entry.empty())
            entry = o_.values_.NewUnknownValue(true);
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
    const LabelAtom* label = o_.function_->FindLabel(name);
    return label && label->definingLine >= 0 && StartsRegion(lines_[static_cast<size_t>(label->definingLine)])
               ? label->region
               : -1;
}

void LoadWalk::StepLine(const Function& function, RegisterFacts& facts, int i, RegisterMask& needed,
                        RegisterMask& written) {
    const Line& line = function.lines[static_cast<size_t>(i)];
    int r1 = -1;
    int r2 = -1;
    const int read = facts.ReadRegisters(i, r1, r2, true);
    const int pairs = RegisterUseOf(line.opcode).pairKind;
    // A register with the one above it for a pair; the mask drops the half beyond R7.
    const auto registers = [](int reg, bool pair) {
        return reg >= 0 && reg < 8 ? static_cast<RegisterMask>((pair ? 3u : 1u) << reg) : RegisterMask{0};
    };
    RegisterMask reads = 0;
    if (read >= 1)
        reads |= registers(r1, pairs >= 1);
    if (read >= 2)
        reads |= registers(r2, pairs == 2);
    needed |= static_cast<RegisterMask>(reads & ~written);
    written |= registers(facts.LoadedRegister(i), pairs >= 1);
    if (line.opcode != OpPseudoXCALL)
        return;
    RegisterMask parameters = 0;
    RegisterMask preserved = 0;
    CalleeRegisterSets(line.operand1, parameters, preserved);
    needed |= static_cast<RegisterMask>(parameters & ~written);
    written |= static_cast<RegisterMask>(~preserved);
}

int LoadWalk::MergeRegionEntry(int region, bool& changed) {
    RegisterValueTable& values = o_.values_;
    Region& record = regions_[static_cast<size_t>(region)];
    if (record.unseenEntry) {
        // A register loaded on some path is loaded, yet what it holds is not known.
        for (size_t reg = 0; reg < values.registers.size(); ++reg)
            if (record.entryValues[reg].empty() && !values.registers[reg].empty())
                record.entryValues[reg] = values.NewUnknownValue(true);
        changed = record.visitCount == 0;
        return ++record.visitCount;
    }
    if (record.visitCount == 0) {
        record.entryValues = values.registers;
        record.visitCount = 1;
        changed = true;
        return 1;
    }
    ++record.visitCount;
    RegisterTable merged = record.entryValues;
    for (size_t reg = 0; reg < merged.size(); ++reg) {
        const std::string& entry = record.entryValues[reg];
        const std::string& walked = values.registers[reg];
        if (entry == walked)
            continue;
        if (entry.empty() || walked.empty()) {
            merged[reg] = values.NewUnknownValue(true);
        } else if (entry.find(':') != std::string::npos) {
            if (ValuePart(entry) == ValuePart(walked) && walked.find(':') != std::string::npos)
                merged[reg] = ValuePart(entry) + ":";
            else if (walked.find(':') != std::string::npos &&
                     RegisterValueTable::AliasText(entry) == RegisterValueTable::AliasText(walked))
                merged[reg] = values.NewUnknownValue(true) + RegisterValueTable::AliasText(entry);
            else
                merged[reg] = values.NewUnknownValue(true);
        }
    }
    changed = false;
    for (size_t reg = 0; reg < merged.size(); ++reg)
        if (!SameEntry(merged[reg], record.entryValues[reg]))
            changed = true;
    record.entryValues = std::move(merged);
    return record.visitCount;
}

void LoadWalk::CheckRegionLoads(int region, int check) {
    if (o_.options_.level < 2 || check == 0)
        return;
    const Region& record = regions_[static_cast<size_t>(region)];
    const auto unloaded = [&record](int reg) {
        return record.neededAtEntry[static_cast<size_t>(reg)] && record.entryValues[static_cast<size_t>(reg)].empty();
    };
    if (o_.notingInput_) {
        for (int reg = 0; reg < 8; ++reg)
            if (unloaded(reg))
                o_.inputUnloaded_ |= RegisterBit(reg);
        return;
    }
    // A register the compiler's own code reads unloaded is no loss of the passes'.
    int missing = -1;
    for (int reg = 0; reg < 8 && missing < 0; ++reg)
        if (unloaded(reg) && !(o_.inputUnloaded_ & RegisterBit(reg)))
            missing = reg;
    if (missing < 0)
        return;
    const int count = count_;
    const int first = (record.start ? record.start->definingLine : -1) + 1;
    // A char kept in a byte half of the register leaves the other half as it found it, so the
    // register counts as read where nothing loaded it: no fault of the optimiser's.
    for (int i = first; i < count; ++i) {
        const Line& line = lines_[static_cast<size_t>(i)];
        if (line.opcode == OpNone)
            continue;
        if (IsByteRegister(line.operand1) && OperandRegister(line.operand1) == missing)
            return;
        if (o_.facts_.ReadsRegister(i, missing, false) || o_.facts_.LoadedRegister(i) == missing)
            break;
    }
    int at = first;
    for (; at < count; ++at) {
        const Line& line = lines_[static_cast<size_t>(at)];
        if (line.opcode == OpPseudoXCALL) {
            if (o_.facts_.CallPreserves(at, missing)) {
                o_.context_.ReportWarning(at, "Register " + RegisterName(missing) +
                                                  ", LFUNC saves result register, see declaration of LFUNC");
                return;
            }
            continue;
        }
        if (StopsWalk(o_.facts_, line, at))
            break;
    }
    // Following one region at a time, a region starts from nothing known, so a register it
    // reads without loading it is no sign of a fault there, and the advice of the report (to
    // follow one region at a time) could not be taken.
    if (missing >= 2 && o_.options_.scope != 0)
        o_.context_.ReportWarning(std::min(at, count - 1),
                                  "Internal check: used register not loaded, please report and try "
                                  "\"optim scope = branch\" in Settings");
}

} // namespace qor
