// The load analysis: what R0-R7 hold when each region of a function is entered, and which
// registers a region reads before it writes them. The walk follows fall-through and jumps from
// region to region (or, with the branch scope, takes the regions one after the other and knows
// nothing at their starts). It keeps its own stack of walks instead of recursing, so a large
// function cannot exhaust the program's stack.
//
// The register following trusts the entry tables to rewrite code, so every table must hold on
// every path into its region: a region that flow the walk cannot see may enter knows no value, a
// region whose table weakens after its visits are used up is walked once more knowing none, and
// a loop back to a region's own start walks it again knowing none. Such a table still tells
// which registers were loaded on the way in (as unknown values), for the load check.
#include "optimiser/COptim.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

#include <algorithm>

namespace qor {

namespace {

constexpr int JumpVisits = 3;
constexpr int SwitchVisits = 11;

std::string ValuePart(const std::string& text) {
    return text.substr(0, text.find(':'));
}

std::string AliasPart(const std::string& text) {
    const size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

// Two unknown values with the same aliases say the same: nothing is known of the value.
bool SameEntry(const std::string& a, const std::string& b) {
    return a == b || (a.starts_with('?') && b.starts_with('?') && AliasPart(a) == AliasPart(b));
}

// One region's walk: where it stands, what it has written and what it needed, and what to do
// when the walk it started returns.
struct LoadRegionWalk {
    enum class Resume { None, Jump, FallInto, Switch };
    int region = 0;
    int line = 0;
    RegisterTable written;
    std::array<bool, 8> needed{};
    bool stop = false;
    Resume resume = Resume::None;
    // The walk's own register table and value stack while another walk runs.
    RegisterTable savedValues;
    std::vector<std::string> savedStack;
    // The switch targets of the line before `line`, taken from nextTarget on.
    bool inSwitch = false;
    std::vector<int> targets;
    size_t nextTarget = 0;
};

} // namespace

void COptim::MarkUnseenEntries() {
    std::vector<Line>& lines = current->lines;
    std::vector<Region>& regions = current->regions;
    const auto regionOf = [&](const std::string& name) {
        const LabelAtom* label = current->FindLabel(name);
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
        if (line.opcode == OpRJMP && !IsRegisterReturn(index) && !GetJumpTargets(index, nullptr, true)) {
            markAll();
            return;
        }
        const bool jump = IsJumpOpcode(line.opcode) && !line.operand3.empty();
        if (jump && line.operand3.starts_with('$')) {
            const int landing = DollarTargetLine(index);
            if (landing < 0 || RegionBefore(landing + 1) != RegionBefore(index + 1)) {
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

void COptim::StepLoadWalk(int i, std::array<bool, 8>& needed, RegisterTable& written) {
    const auto need = [&](int reg) {
        if (reg >= 0 && reg < 8 && written[static_cast<size_t>(reg)].empty())
            needed[static_cast<size_t>(reg)] = true;
    };
    int r1 = -1;
    int r2 = -1;
    const int read = ReadRegisters(i, r1, r2, true);
    const int pairs = PairKind(i);
    if (read >= 1) {
        need(r1);
        if (pairs >= 1 && r1 >= 0)
            need(r1 + 1);
    }
    if (read >= 2) {
        need(r2);
        if (pairs == 2 && r2 >= 0)
            need(r2 + 1);
    }
    std::string source;
    if (const int loaded = LoadedRegister(i, &source); loaded >= 0) {
        written[static_cast<size_t>(loaded)] = source.empty() ? NewUnknownValue(false) : source;
        if (pairs >= 1 && loaded < 7)
            written[static_cast<size_t>(loaded) + 1] = NewUnknownValue(true);
    }
    std::array<int, 8> parameters{};
    std::array<int, 8> preserved{};
    if (current->lines[static_cast<size_t>(i)].opcode == OpPseudoXCALL && CallRegisterSets(i, &parameters, &preserved))
        for (int reg = 0; reg < 8; ++reg) {
            if (parameters[static_cast<size_t>(reg)])
                need(reg);
            if (!preserved[static_cast<size_t>(reg)] && written[static_cast<size_t>(reg)].empty())
                written[static_cast<size_t>(reg)] = NewUnknownValue(true);
        }
}

namespace {

// Which registers the walk has written: only whether it has counts, not what they hold.
std::array<bool, 8> WrittenFlags(const RegisterTable& written) {
    std::array<bool, 8> flags{};
    for (size_t reg = 0; reg < flags.size(); ++reg)
        flags[reg] = !written[reg].empty();
    return flags;
}

} // namespace

bool COptim::ResumeLoadWalk(JumpLandings& index) {
    std::vector<JumpLandings::LoadWalkPoint>& points = index.loadWalkPoints;
    if (!index.loadWalkPointsValid || points.empty())
        return false;
    if (index.changedFirst < 0)
        return true;
    // The last point at or before the first changed line.
    size_t p = static_cast<size_t>(
        std::upper_bound(points.begin(), points.end(), index.changedFirst,
                         [](int line, const JumpLandings::LoadWalkPoint& point) { return line < point.line; }) -
        points.begin());
    if (p == 0)
        return false;
    --p;
    JumpLandings::LoadWalkPoint walk = points[p];
    // The walk only asks whether a register was written: any text stands for a written one.
    RegisterTable written;
    for (size_t reg = 0; reg < written.size(); ++reg)
        if (walk.written[reg])
            written[reg] = "?";
    std::vector<Region>& regions = current->regions;
    const std::vector<Line>& lines = current->lines;
    const int count = static_cast<int>(lines.size());
    std::vector<std::string> targets;
    bool caughtUp = false;
    for (int i = walk.line; i < count && !caughtUp; ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (!walk.stop)
            StepLoadWalk(i, walk.needed, written);
        if (GetJumpTargets(i, &targets, true))
            continue;
        if (StartsRegion(line)) {
            if (static_cast<size_t>(walk.region) >= regions.size() || ++p >= points.size() || points[p].line != i + 1)
                return false;
            regions[static_cast<size_t>(walk.region)].neededAtEntry = walk.needed;
            walk.line = i + 1;
            walk.region = line.label->region;
            walk.written = WrittenFlags(written);
            // From here on the lines are as the recorded walk saw them, and so is everything after.
            caughtUp = i > index.changedLast && points[p] == walk;
            points[p] = walk;
            continue;
        }
        if (line.opcode == OpXCALL || line.opcode == OpXRCALL || IsRegisterReturn(i))
            walk.stop = true;
    }
    if (!caughtUp) {
        const int kind = current->returnKind;
        if (!walk.stop && kind >= 1 && written[0].empty())
            walk.needed[0] = true;
        if (!walk.stop && kind == 2 && written[1].empty())
            walk.needed[1] = true;
        if (static_cast<size_t>(walk.region) >= regions.size() || p + 1 != points.size())
            return false;
        regions[static_cast<size_t>(walk.region)].neededAtEntry = walk.needed;
    }
    index.changedFirst = -1;
    index.changedLast = -1;
    return true;
}

int COptim::MergeRegionEntry(int region, bool& changed) {
    Region& record = current->regions[static_cast<size_t>(region)];
    if (record.unseenEntry) {
        // A register loaded on some path is loaded, yet what it holds is not known.
        for (size_t reg = 0; reg < registerValues.size(); ++reg)
            if (record.entryValues[reg].empty() && !registerValues[reg].empty())
                record.entryValues[reg] = NewUnknownValue(true);
        changed = record.visitCount == 0;
        return ++record.visitCount;
    }
    if (record.visitCount == 0) {
        record.entryValues = registerValues;
        record.visitCount = 1;
        changed = true;
        return 1;
    }
    ++record.visitCount;
    RegisterTable merged = record.entryValues;
    for (size_t reg = 0; reg < merged.size(); ++reg) {
        const std::string& entry = record.entryValues[reg];
        const std::string& walked = registerValues[reg];
        if (entry == walked)
            continue;
        if (entry.empty() || walked.empty()) {
            merged[reg] = NewUnknownValue(true);
        } else if (entry.find(':') != std::string::npos) {
            if (ValuePart(entry) == ValuePart(walked) && walked.find(':') != std::string::npos)
                merged[reg] = ValuePart(entry) + ":";
            else if (walked.find(':') != std::string::npos && AliasPart(entry) == AliasPart(walked))
                merged[reg] = NewUnknownValue(true) + AliasPart(entry);
            else
                merged[reg] = NewUnknownValue(true);
        }
    }
    changed = false;
    for (size_t reg = 0; reg < merged.size(); ++reg)
        if (!SameEntry(merged[reg], record.entryValues[reg]))
            changed = true;
    record.entryValues = std::move(merged);
    return record.visitCount;
}

void COptim::AnalyseLoads(int check) {
    RefreshLabelLines();
    const JumpLandingScope landings(*this);
    JumpLandings* index = CurrentJumpLandings();
    if (check == 0 && index && index->loadsFresh)
        return;
    const int scope = options.scope;
    if (check == 0 && index && scope == 0 && ResumeLoadWalk(*index)) {
        index->loadsFresh = true;
        return;
    }
    // The points of the branch scope's walk, recorded afresh.
    std::vector<JumpLandings::LoadWalkPoint>* points = index && scope == 0 ? &index->loadWalkPoints : nullptr;
    if (points)
        points->clear();
    std::vector<Region>& regions = current->regions;
    for (Region& region : regions) {
        region.visitCount = 0;
        ClearRegisterValues(&region.entryValues);
        region.neededAtEntry = {};
        region.unseenEntry = false;
    }
    MarkUnseenEntries();
    const std::vector<Line>& lines = current->lines;
    const int count = static_cast<int>(lines.size());
    const auto labelLine = [&](int region) {
        const LabelAtom* start = regions[static_cast<size_t>(region)].start;
        return start ? start->definingLine : -1;
    };
    const auto regionOfTarget = [&](const std::string& name) {
        if (name.empty() || name.starts_with('$') || name.starts_with('X'))
            return -1;
        const LabelAtom* label = current->FindLabel(name);
        return label && label->definingLine >= 0 && StartsRegion(lines[static_cast<size_t>(label->definingLine)])
                   ? label->region
                   : -1;
    };

    std::vector<LoadRegionWalk> walks;
    const auto begin = [&](int region) {
        LoadRegionWalk walk;
        walk.region = region;
        walk.line = labelLine(region) + 1;
        registerValues = regions[static_cast<size_t>(region)].entryValues;
        valueStack.clear();
        walks.push_back(std::move(walk));
    };
    // Starts the walk of the region from the walk on top, which goes on as `resume` says.
    const auto descend = [&](int region, LoadRegionWalk::Resume resume) {
        LoadRegionWalk& parent = walks.back();
        parent.resume = resume;
        parent.savedValues = registerValues;
        parent.savedStack = valueStack;
        begin(region);
    };
    const auto storeNeeded = [&](const LoadRegionWalk& walk) {
        regions[static_cast<size_t>(walk.region)].neededAtEntry = walk.needed;
    };
    // Nothing known any more at the region's start, for good: what was loaded stays loaded.
    const auto forget = [&](int region) {
        Region& record = regions[static_cast<size_t>(region)];
        record.unseenEntry = true;
        for (std::string& entry : record.entryValues)
            if (!entry.empty())
                entry = NewUnknownValue(true);
    };
    // A changed region is walked again while its visits allow; after that it is walked once
    // more from a table that claims nothing, which no later merge changes.
    const auto mayWalk = [&](int region, int visits, int bound, int from) {
        if (visits >= bound && region <= from)
            forget(region);
        return true;
    };

    begin(0);
    if (points)
        points->push_back({.line = walks.back().line, .region = 0});
    while (!walks.empty()) {
        LoadRegionWalk& walk = walks.back();
        const int k = walk.region;
        if (walk.resume != LoadRegionWalk::Resume::None) {
            const LoadRegionWalk::Resume resume = walk.resume;
            walk.resume = LoadRegionWalk::Resume::None;
            registerValues = walk.savedValues;
            valueStack = walk.savedStack;
            if (resume == LoadRegionWalk::Resume::FallInto) {
                storeNeeded(walk);
                walks.pop_back();
                continue;
            }
            if (resume == LoadRegionWalk::Resume::Jump)
                continue;
        }
        // The switch targets of the line before `walk.line`, one walk at a time.
        if (walk.inSwitch) {
            bool descended = false;
            while (walk.nextTarget < walk.targets.size()) {
                const int t = walk.targets[walk.nextTarget++];
                bool changed = false;
                const int visits = MergeRegionEntry(t, changed);
                if (changed && mayWalk(t, visits, SwitchVisits, k)) {
                    descend(t, LoadRegionWalk::Resume::Switch);
                    descended = true;
                    break;
                }
            }
            if (descended)
                continue;
            LoadRegionWalk& done = walks.back();
            done.inSwitch = false;
            done.targets.clear();
            done.nextTarget = 0;
            const int i = done.line - 1;
            if (i == count - 1 || (i + 1 < count && StartsRegion(lines[static_cast<size_t>(i) + 1]))) {
                storeNeeded(done);
                walks.pop_back();
            }
            continue;
        }
        if (walk.line >= count) {
            const int kind = current->returnKind;
            if (!walk.stop && kind >= 1 && walk.written[0].empty())
                walk.needed[0] = true;
            if (!walk.stop && kind == 2 && walk.written[1].empty())
                walk.needed[1] = true;
            storeNeeded(walk);
            walks.pop_back();
            continue;
        }
        const int i = walk.line;
        const Line& line = lines[static_cast<size_t>(i)];
        if (!walk.stop)
            StepLoadWalk(i, walk.needed, walk.written);
        FollowLine(i, nullptr, 0);
        walk.line = i + 1;
        std::vector<std::string> targetNames;
        if (GetJumpTargets(i, &targetNames, true)) {
            if (scope != 1)
                continue;
            walk.inSwitch = true;
            for (const std::string& name : targetNames)
                if (const int t = regionOfTarget(name); t > 0)
                    walk.targets.push_back(t);
            continue;
        }
        if (StartsRegion(line)) {
            const int next = line.label->region;
            if (scope == 0) {
                storeNeeded(walk);
                walk.region = next;
                if (points)
                    points->push_back({i + 1, next, walk.needed, WrittenFlags(walk.written), walk.stop});
                continue;
            }
            bool changed = false;
            MergeRegionEntry(next, changed);
            if (changed) {
                descend(next, LoadRegionWalk::Resume::FallInto);
                continue;
            }
            storeNeeded(walk);
            walks.pop_back();
            continue;
        }
        if (line.operand3.empty() || scope == 0) {
            if (line.opcode == OpXCALL || line.opcode == OpXRCALL || IsRegisterReturn(i))
                walk.stop = true;
            continue;
        }
        if (!IsJumpOpcode(line.opcode))
            continue;
        const int t = regionOfTarget(line.operand3);
        if (t < 0)
            continue;
        if (t == k) {
            // A loop back to the region's own start: nothing its entry claimed holds any more,
            // and the walk so far built on it.
            if (!regions[static_cast<size_t>(k)].unseenEntry) {
                forget(k);
                walks.pop_back();
                begin(k);
            }
            continue;
        }
        // Which way a compare just before the jump went.
        RegisterTable taken = registerValues;
        RegisterTable fallThrough = registerValues;
        const Line* previous = i > 0 ? &lines[static_cast<size_t>(i) - 1] : nullptr;
        const auto specialise = [&](RegisterTable& table, int reg, const std::string& value) {
            if (reg >= 0 && reg < 8)
                table[static_cast<size_t>(reg)] = value + ":" + AliasPart(table[static_cast<size_t>(reg)]);
        };
        if (previous && previous->opcode == OpCPI && (line.opcode == OpJZ || line.opcode == OpJNZ)) {
            const int reg = IsByteRegister(previous->operand1) ? -1 : OperandRegister(previous->operand1);
            specialise(line.opcode == OpJZ ? taken : fallThrough, reg, previous->operand2);
        } else if (line.opcode == OpJRZ || line.opcode == OpJRNZ) {
            const int reg = OperandRegister(line.operand1);
            specialise(line.opcode == OpJRZ ? taken : fallThrough, reg, "0");
        }
        registerValues = taken;
        bool changed = false;
        const int visits = MergeRegionEntry(t, changed);
        registerValues = fallThrough;
        if (changed && mayWalk(t, visits, JumpVisits, k))
            descend(t, LoadRegionWalk::Resume::Jump);
    }
    for (int region = 0; region < static_cast<int>(regions.size()); ++region)
        CheckRegionLoads(region, check);
    if (index) {
        index->loadWalkPointsValid = points != nullptr;
        index->changedFirst = -1;
        index->changedLast = -1;
        if (check == 0)
            index->loadsFresh = true;
    }
}

void COptim::CheckRegionLoads(int region, int check) {
    if (options.level < 2 || check == 0)
        return;
    const Region& record = current->regions[static_cast<size_t>(region)];
    int missing = -1;
    for (int reg = 0; reg < 8 && missing < 0; ++reg)
        if (record.neededAtEntry[static_cast<size_t>(reg)] && record.entryValues[static_cast<size_t>(reg)].empty())
            missing = reg;
    if (missing < 0)
        return;
    const int count = static_cast<int>(current->lines.size());
    int at = (record.start ? record.start->definingLine : -1) + 1;
    for (; at < count; ++at) {
        const Line& line = current->lines[static_cast<size_t>(at)];
        if (line.opcode == OpPseudoXCALL) {
            if (CallPreserves(at, missing)) {
                ReportWarning(at, "Register " + RegisterName(missing) +
                                      ", LFUNC saves result register, see declaration of LFUNC");
                return;
            }
            continue;
        }
        if (line.opcode == OpXCALL || line.opcode == OpXRCALL || IsRegisterReturn(at))
            break;
    }
    // Following one region at a time, a region starts from nothing known, so a register it
    // reads without loading it is no sign of a fault there, and the advice of the report (to
    // follow one region at a time) could not be taken.
    if (missing >= 2 && options.scope != 0)
        ReportWarning(std::min(at, count - 1), "Internal check: used register not loaded, please report and try "
                                               "\"optim scope = branch\" in Settings");
}

} // namespace qor
