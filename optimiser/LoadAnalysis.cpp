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
#include "optimiser/LoadAnalysis.h"

#include "common/RegisterNames.h"
#include "optimiser/JumpLandingCache.h"
#include "optimiser/JumpTargets.h"
#include "optimiser/LineText.h"
#include "optimiser/LoadWalk.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/Opcodes.h"
#include "optimiser/OptimModel.h"
#include "optimiser/OptimOptions.h"
#include "optimiser/RegionMap.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <algorithm>

namespace qor {

namespace {

uint8_t LineFlags(const Line& line) {
    return static_cast<uint8_t>((line.isProtected ? 1 : 0) | (line.locked ? 2 : 0) | (line.unknownInstruction ? 4 : 0) |
                                (line.label ? 8 : 0));
}

} // namespace

bool LoadAnalysis::WalkRecord::SameLines(const std::vector<Line>& now) const {
    if (now.size() != lines.size())
        return false;
    for (size_t i = 0; i < now.size(); ++i) {
        const WalkedLine& was = lines[i];
        const Line& line = now[i];
        if (was.opcode != line.opcode || was.attribute != line.attribute || was.flags != LineFlags(line) ||
            was.text != line.text || was.operand1 != line.operand1 || was.operand2 != line.operand2 ||
            was.operand3 != line.operand3)
            return false;
    }
    return true;
}

bool LoadAnalysis::RepeatLastWalk(std::vector<JumpLandings::LoadWalkPoint>* points) {
    std::vector<Region>& regions = function_->regions;
    if (lastWalk_.function != function_ || lastWalk_.scope != options_.scope ||
        lastWalk_.returnKind != function_->returnKind || lastWalk_.regions.size() != regions.size() ||
        !lastWalk_.SameLines(function_->lines))
        return false;
    for (size_t n = 0; n < regions.size(); ++n) {
        const WalkRecord::RegionTables& tables = lastWalk_.regions[n];
        regions[n].visitCount = tables.visitCount;
        regions[n].entryValues = tables.entryValues;
        regions[n].neededAtEntry = tables.neededAtEntry;
        regions[n].unseenEntry = tables.unseenEntry;
    }
    values_.registers = lastWalk_.registers;
    values_.stack = lastWalk_.stack;
    if (points)
        *points = lastWalk_.points;
    return true;
}

void LoadAnalysis::NoteWalk(const std::vector<JumpLandings::LoadWalkPoint>* points) {
    lastWalk_.function = function_;
    lastWalk_.scope = options_.scope;
    lastWalk_.returnKind = function_->returnKind;
    // Noted after every full walk: the record's strings are assigned in place, keeping their room.
    const std::vector<Line>& lines = function_->lines;
    lastWalk_.lines.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        WalkRecord::WalkedLine& noted = lastWalk_.lines[i];
        noted.text = lines[i].text;
        noted.operand1 = lines[i].operand1;
        noted.operand2 = lines[i].operand2;
        noted.operand3 = lines[i].operand3;
        noted.opcode = lines[i].opcode;
        noted.attribute = lines[i].attribute;
        noted.flags = LineFlags(lines[i]);
    }
    const std::vector<Region>& regions = function_->regions;
    lastWalk_.regions.resize(regions.size());
    for (size_t n = 0; n < regions.size(); ++n) {
        WalkRecord::RegionTables& noted = lastWalk_.regions[n];
        noted.visitCount = regions[n].visitCount;
        noted.entryValues = regions[n].entryValues;
        noted.neededAtEntry = regions[n].neededAtEntry;
        noted.unseenEntry = regions[n].unseenEntry;
    }
    lastWalk_.registers = values_.registers;
    lastWalk_.stack = values_.stack;
    if (points)
        lastWalk_.points = *points;
    else
        lastWalk_.points.clear();
}

bool LoadAnalysis::ResumeWalk(JumpLandings& index) {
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
    RegisterMask needed = LoadWalk::FlagsMask(walk.needed);
    RegisterMask written = LoadWalk::FlagsMask(walk.written);
    std::vector<Region>& regions = function_->regions;
    const std::vector<Line>& lines = function_->lines;
    const int count = static_cast<int>(lines.size());
    bool caughtUp = false;
    for (int i = walk.line; i < count && !caughtUp; ++i) {
        const Line& line = lines[static_cast<size_t>(i)];
        if (!walk.stop)
            LoadWalk::StepLine(*function_, facts_, i, needed, written);
        const bool mayJump = line.opcode == OpSJMP || line.opcode == OpLJMP || line.opcode == OpRJMP;
        if (mayJump && jumps_.GetJumpTargets(i, nullptr, true))
            continue;
        if (StartsRegion(line)) {
            if (static_cast<size_t>(walk.region) >= regions.size() || ++p >= points.size() || points[p].line != i + 1)
                return false;
            walk.needed = LoadWalk::MaskFlags(needed);
            regions[static_cast<size_t>(walk.region)].neededAtEntry = walk.needed;
            walk.line = i + 1;
            walk.region = line.label->region;
            walk.written = LoadWalk::MaskFlags(written);
            // From here on the lines are as the recorded walk saw them, and so is everything after.
            caughtUp = i > index.changedLast && points[p] == walk;
            points[p] = walk;
            continue;
        }
        if (!walk.stop && LoadWalk::StopsWalk(facts_, line, i))
            walk.stop = true;
    }
    if (!caughtUp) {
        if (!walk.stop)
            LoadWalk::NeedReturned(function_->returnKind, written, needed);
        if (static_cast<size_t>(walk.region) >= regions.size() || p + 1 != points.size())
            return false;
        regions[static_cast<size_t>(walk.region)].neededAtEntry = LoadWalk::MaskFlags(needed);
    }
    index.changedFirst = -1;
    index.changedLast = -1;
    return true;
}

void LoadAnalysis::AnalyseInSweep() {
    if (sweeping_ && sweepAnalysed_)
        return;
    Analyse(0);
    sweepAnalysed_ = sweeping_;
    forgotten_ = 0;
}

void LoadAnalysis::ForgetInSweep(int reg) {
    if (sweeping_ && reg >= 0 && reg < 8)
        forgotten_ |= RegisterBit(reg);
}

LoadAnalysisSweep::LoadAnalysisSweep(LoadAnalysis& loads) : loads_(loads) {
    // Following one region at a time the analysis walks again only from the first changed line.
    loads_.sweeping_ = loads_.options_.scope != 0;
    loads_.sweepAnalysed_ = false;
    loads_.forgotten_ = 0;
}

LoadAnalysisSweep::~LoadAnalysisSweep() {
    loads_.sweeping_ = false;
    loads_.sweepAnalysed_ = false;
    loads_.forgotten_ = 0;
}

void LoadAnalysis::NoteInputLoads() {
    inputUnloaded_ = 0;
    // The check reports nothing below level 2 or following one region at a time.
    if (options_.level < 2 || options_.scope == 0)
        return;
    regions_.Refresh();
    const std::vector<Region> regions = function_->regions;
    const RegisterTable registers = values_.registers;
    const std::vector<std::string> stack = values_.stack;
    notingInput_ = true;
    Analyse(1);
    notingInput_ = false;
    function_->regions = regions;
    values_.registers = registers;
    values_.stack = stack;
}

void LoadAnalysis::Analyse(int check) {
    regions_.Refresh();
    const JumpLandingScope landings(landings_);
    JumpLandings* index = landings_.CurrentMarks();
    if (check == 0 && index && index->loadsFresh)
        return;
    const int scope = options_.scope;
    if (check == 0 && index && scope == 0 && ResumeWalk(*index)) {
        index->loadsFresh = true;
        return;
    }
    // The points of the branch scope's walk, recorded afresh.
    std::vector<JumpLandings::LoadWalkPoint>* points = index && scope == 0 ? &index->loadWalkPoints : nullptr;
    std::vector<Region>& regions = function_->regions;
    LoadWalk walk(*this, points);
    // Taking the regions one after the other, the walk follows no register and merges no entry
    // table: it costs less than the record's copy and compare of every line.
    const bool recorded = scope != 0;
    if (!recorded || !RepeatLastWalk(points)) {
        if (points)
            points->clear();
        for (Region& region : regions) {
            region.visitCount = 0;
            values_.ClearRegisterValues(&region.entryValues);
            region.neededAtEntry = {};
            region.unseenEntry = false;
        }
        // Only the walk along jumps asks which entries flow it cannot see may take.
        if (scope != 0)
            walk.MarkUnseenEntries();
        walk.Run();
        if (recorded)
            NoteWalk(points);
    }
    for (int region = 0; region < static_cast<int>(regions.size()); ++region)
        walk.CheckRegionLoads(region, check);
    if (index) {
        index->loadWalkPointsValid = points != nullptr;
        index->changedFirst = -1;
        index->changedLast = -1;
        if (check == 0)
            index->loadsFresh = true;
    }
}

} // namespace qor
