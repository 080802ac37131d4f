// Regions and label lines of the current function, worked out from the lines and moved along
// with inserted lines.
#include "optimiser/RegionMap.h"

#include "optimiser/JumpLandingCache.h"
#include "optimiser/OptimModel.h"

#include <algorithm>

namespace qor {

bool RegionMap::GetRegion(int index, int& region, int& first, int& last) {
    if (index == 0)
        regionCounter_ = 0;
    const std::vector<Line>& lines = function_->lines;
    if (index < 0 || static_cast<size_t>(index) >= lines.size() || !StartsRegion(lines[static_cast<size_t>(index)]))
        return false;
    region = regionCounter_++;
    first = index + 1;
    last = static_cast<int>(lines.size()) - 1;
    for (size_t at = static_cast<size_t>(index) + 1; at < lines.size(); ++at)
        if (StartsRegion(lines[at])) {
            last = static_cast<int>(at);
            break;
        }
    return true;
}

void RegionMap::Refresh() {
    JumpLandings* landings = landings_.CurrentMarks();
    if (landings && landings->labelsFresh)
        return;
    if (landings)
        landings->labelsFresh = true;
    function_->ClearLabelDefinitions();
    int lastRegion = 0;
    NumberLabels(lastRegion);
    PlaceRegionRecords(lastRegion + 1);
}

void RegionMap::NumberLabels(int& lastRegion) {
    std::vector<Line>& lines = function_->lines;
    int region = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        LabelAtom* label = lines[i].label;
        if (!label)
            continue;
        label->definingLine = static_cast<int>(i);
        ++label->referenceCount;
        if (!StartsRegion(lines[i]))
            continue;
        if (i > 0)
            ++region;
        label->region = region;
    }
    lastRegion = region;
}

void RegionMap::PlaceRegionRecords(int regionCount) {
    const std::vector<Line>& lines = function_->lines;
    std::vector<Region>& records = function_->regions;
    records.resize(static_cast<size_t>(regionCount));
    // The numbers, the starting labels and the line ranges follow the lines; the rest of each
    // record belongs to the steps that fill it.
    int number = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!StartsRegion(lines[i]))
            continue;
        if (i > 0)
            ++number;
        Region& record = records[static_cast<size_t>(number)];
        record.start = lines[i].label;
        record.firstLine = static_cast<int>(i) + 1;
        if (number > 0)
            records[static_cast<size_t>(number) - 1].lastLine = static_cast<int>(i);
    }
    records.back().lastLine = lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
}

void RegionMap::NoteInsertedLine(int at) {
    JumpLandings* landings = landings_.NoteInsertedLine(at);
    if (!landings || !landings->labelsFresh)
        return;
    // A line in front of the first label would start a region of its own.
    if (at == 0) {
        landings->labelsFresh = false;
        return;
    }
    const std::vector<Line>& lines = function_->lines;
    for (auto& [name, atom] : function_->labelMap)
        if (atom.definingLine >= at)
            ++atom.definingLine;
    // Only a label on the first line gives the first record its start.
    const bool firstStarts = StartsRegion(lines.front());
    std::vector<Region>& records = function_->regions;
    for (size_t n = 0; n < records.size(); ++n) {
        if ((n > 0 || firstStarts) && records[n].firstLine > at)
            ++records[n].firstLine;
        if (records[n].lastLine >= at)
            ++records[n].lastLine;
    }
    if (!records.empty())
        records.back().lastLine = static_cast<int>(lines.size()) - 1;
}

int RegionMap::RegionOfLine(int index) {
    Refresh();
    return RegionBefore(index);
}

int RegionMap::RegionBefore(int index) const {
    const std::vector<Line>& lines = function_->lines;
    for (int i = std::min(index, static_cast<int>(lines.size())) - 1; i >= 0; --i)
        if (StartsRegion(lines[static_cast<size_t>(i)]))
            return lines[static_cast<size_t>(i)].label->region;
    return 0;
}

void RegionMap::LabelsMoved() {
    landings_.ForgetLabelLines();
    Refresh();
}

} // namespace qor
