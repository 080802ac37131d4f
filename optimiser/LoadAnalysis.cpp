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
#include "optimiser/LoadWalk.h"

#include "common/RegisterNames.h"
#include "optimiser/LineText.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"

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
        if (line.opcode == OpRJMP && !facts.IsRegisterReturn(index) && !jumpTargets.GetJumpTargets(index, nullptr, true)) {
            markAll();
            return;
        }
        const bool jump = IsJumpOpcode(line.opcode) && !line.operand3.empty();
        if (jump && line.operand3.starts_with('$')) {
            const int landing = jumpTargets.DollarTargetLine(index);
            if (landing < 0 || regionMap.RegionBefore(landing + 1) != regionMap.RegionBefore(index + 1)) {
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
    const int read = facts.ReadRegisters(i, r1, r2, true);
    const int pairs = facts.PairKind(i);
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
    if (const int loaded = facts.LoadedRegister(i, &source); loaded >= 0) {
        written[static_cast<size_t>(loaded)] = source.empty() ? values.NewUnknownValue(false) : source;
        if (pairs >= 1 && loaded < 7)
            written[static_cast<size_t>(loaded) + 1] = values.NewUnknownValue(true);
    }
    std::array<int, 8> parameters{};
    std::array<int, 8> preserved{};
    if (current->lines[static_cast<size_t>(i)].opcode == OpPseudoXCALL &&
        facts.CallRegisterSets(i, &parameters, &preserved))
        for (int reg = 0; reg < 8; ++reg) {
            if (parameters[static_cast<size_t>(reg)])
                need(reg);
            if (!preserved[static_cast<size_t>(reg)] && written[static_cast<size_t>(reg)].empty())
                written[static_cast<size_t>(reg)] = values.NewUnknownValue(true);
        }
}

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
        if (jumpTargets.GetJumpTargets(i, &targets, true))
            continue;
        if (StartsRegion(line)) {
            if (static_cast<size_t>(walk.region) >= regions.size() || ++p >= points.size() || points[p].line != i + 1)
                return false;
            regions[static_cast<size_t>(walk.region)].neededAtEntry = walk.needed;
            walk.line = i + 1;
            walk.region = line.label->region;
            walk.written = LoadWalk::WrittenFlags(written);
            // From here on the lines are as the recorded walk saw them, and so is everything after.
            caughtUp = i > index.changedLast && points[p] == walk;
            points[p] = walk;
            continue;
        }
        if (line.opcode == OpXCALL || line.opcode == OpXRCALL || facts.IsRegisterReturn(i))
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

void COptim::AnalyseLoads(int check) {
    regionMap.Refresh();
    const JumpLandingScope landings(*this);
    JumpLandings* index = jumpLandings.Current();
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
        values.ClearRegisterValues(&region.entryValues);
        region.neededAtEntry = {};
        region.unseenEntry = false;
    }
    MarkUnseenEntries();
    LoadWalk(*this, points).Run();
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
            if (facts.CallPreserves(at, missing)) {
                ReportWarning(at, "Register " + RegisterName(missing) +
                                      ", LFUNC saves result register, see declaration of LFUNC");
                return;
            }
            continue;
        }
        if (line.opcode == OpXCALL || line.opcode == OpXRCALL || facts.IsRegisterReturn(at))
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
