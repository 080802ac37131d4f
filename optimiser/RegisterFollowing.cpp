// The register following's walk state: the values at a region's start, and the values the
// lines between a jump and its landing change forgotten where the jump joins the walk.
#include "optimiser/RegisterFollowing.h"

#include "optimiser/JumpLandingCache.h"
#include "optimiser/JumpTargets.h"
#include "optimiser/OpcodeProperties.h"
#include "optimiser/OptimModel.h"
#include "optimiser/RegionMap.h"
#include "optimiser/RegisterFacts.h"
#include "optimiser/RegisterValueTable.h"

#include <algorithm>

namespace qor {

namespace {

enum class JoinLanding { None, Here, Anywhere };

// Whether the jump on line j lands on line index (whose label, when it starts no region, is
// joinName): by that name, or by a "$" target that reaches the line or the labels just before it;
// Anywhere for a "$" target whose landing cannot be told.
JoinLanding LandingOf(const std::vector<Line>& lines, JumpTargets& jumps, int j, int index, std::string_view joinName) {
    const Line& jump = lines[static_cast<size_t>(j)];
    if (!IsJumpOpcode(jump.opcode) || jump.operand3.empty())
        return JoinLanding::None;
    if (!joinName.empty() && jump.operand3 == joinName)
        return JoinLanding::Here;
    if (!jump.operand3.starts_with('$'))
        return JoinLanding::None;
    const int landing = jumps.DollarTargetLine(j);
    if (landing < 0)
        return JoinLanding::Anywhere;
    bool lands = landing == index;
    for (int i = landing; !lands && i >= 0 && i < index; ++i) {
        const Line& between = lines[static_cast<size_t>(i)];
        if (!between.label && !between.text.empty())
            break;
        lands = i + 1 == index;
    }
    return lands ? JoinLanding::Here : JoinLanding::None;
}

} // namespace

void RegisterFollowing::StartRegionValues(int region) {
    if (region < 0 || static_cast<size_t>(region) >= function_->regions.size())
        regions_.Refresh();
    // Without a load analysis before, nothing is known at the region's start.
    if (region >= 0 && static_cast<size_t>(region) < function_->regions.size())
        values_.registers = function_->regions[static_cast<size_t>(region)].entryValues;
    else
        values_.ClearRegisterValues();
    values_.stack.clear();
}

void RegisterFollowing::ForgetAtJoin(int index) {
    const Line& line = function_->lines[static_cast<size_t>(index)];
    const std::string* const joinLabel = line.label && !StartsRegion(line) ? &line.label->name : nullptr;
    const JumpLandings* const landings = landings_.Current();
    // Most lines carry no label a jump names, and most functions jump to no "$" target: nothing
    // can join the walk there, and the search for the jumps is not even set up.
    if (landings && (!joinLabel || joinLabel->empty()) && landings->dollarJumps.empty())
        return;
    ForgetJumpedOver(index, joinLabel, landings);
}

void RegisterFollowing::ForgetJumpedOver(int index, const std::string* joinLabel, const JumpLandings* landings) {
    const std::vector<Line>& lines = function_->lines;
    const int count = static_cast<int>(lines.size());
    const std::string_view joinName = joinLabel ? std::string_view(*joinLabel) : std::string_view();
    // The stretch the table describes: from the region's label to the next one. Looked for only
    // when a jump lands here.
    int regionStart = -1;
    int regionEnd = count;
    const auto findRegion = [&] {
        if (regionStart >= 0)
            return;
        regionStart = 0;
        for (int i = index; i > 0; --i)
            if (StartsRegion(lines[static_cast<size_t>(i)])) {
                regionStart = i;
                break;
            }
        for (int i = index + 1; i < count; ++i)
            if (StartsRegion(lines[static_cast<size_t>(i)])) {
                regionEnd = i;
                break;
            }
    };
    const auto writtenBetween = [&](int from, int to) {
        RegisterMask mask = 0;
        for (int i = std::max(from, 0); i <= to && i < count; ++i)
            mask |= facts_.WrittenRegisterMask(i);
        return mask;
    };
    RegisterMask forget = 0;
    bool joined = false;
    const auto consider = [&](int j) {
        const JoinLanding landing = LandingOf(lines, jumps_, j, index, joinName);
        if (landing == JoinLanding::None)
            return;
        findRegion();
        if (landing == JoinLanding::Anywhere) {
            // It may land on any line: nothing the region computed can be trusted.
            if (j >= regionStart && j < regionEnd) {
                forget = AllRegisters;
                joined = true;
            }
            return;
        }
        joined = true;
        if (j < regionStart || j >= regionEnd)
            forget = AllRegisters;
        else if (j < index)
            forget |= writtenBetween(j, index - 1);
        else
            forget |= writtenBetween(index, j);
    };
    if (landings) {
        if (!joinName.empty())
            if (const auto at = landings->byTarget.find(*joinLabel); at != landings->byTarget.end())
                for (int j : at->second)
                    consider(j);
        for (int j : landings->dollarJumps)
            consider(j);
    } else {
        for (int j = 0; j < count; ++j)
            consider(j);
    }
    if (!joined)
        return;
    values_.stack.clear();
    values_.ClearAliases();
    values_.ForgetRegisters(forget);
}

} // namespace qor
