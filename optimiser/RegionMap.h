// The regions of the current function and the labels' lines: a line carrying a label that does
// not begin with "X" starts a region, numbered from 0 at the top of the function. The labels'
// defining lines and reference counts and the region records are worked out from the lines as
// they stand, and kept up to date as lines are inserted while a JumpLandingScope is open.
#pragma once

namespace qor {

struct Function;
class JumpLandingCache;

class RegionMap {
public:
    // function: the optimiser's pointer to the current function, followed as it changes.
    RegionMap(Function* const& function, JumpLandingCache& landings) : function_(function), landings_(landings) {}
    RegionMap(const RegionMap&) = delete;
    RegionMap& operator=(const RegionMap&) = delete;

    // The labels' defining lines and reference counts from the lines as they stand, each
    // region-starting label's region number, and one region record per region (records already
    // there keep their fields). Nothing is done while the open scope knows them up to date.
    void Refresh();
    // The region of the nearest region-starting label before the line.
    int RegionOfLine(int index);
    // RegionOfLine on labels already brought up to date.
    int RegionBefore(int index) const;
    // The region that starts at the line: it runs from the line after the label to the next
    // region-starting label line (or the last line). Regions are numbered in the order asked,
    // from 0 when the walk asks at line 0.
    bool GetRegion(int index, int& region, int& first, int& last);
    // A line was inserted at `at`: the open scope's jump index, and the labels' lines and the
    // region records where they were up to date, move with the lines behind it.
    void NoteInsertedLine(int at);
    // Lines were inserted all at once in front of labels: the labels' lines and the region
    // records are worked out again.
    void LabelsMoved();

private:
    void NumberLabels(int& lastRegion);
    void PlaceRegionRecords(int regionCount);

    Function* const& function_;
    JumpLandingCache& landings_;
    int regionCounter_ = 0;
};

} // namespace qor
