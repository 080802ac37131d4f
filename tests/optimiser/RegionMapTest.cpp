// The labels' lines and the region records as lines are inserted while a jump index is open: the
// records moved along with each insertion must be what working them out again from the lines
// gives.
#include "optimiser/RegionMap.h"

#include "optimiser/Opcodes.h"
#include "tests/optimiser/support/ServiceRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// What the records say of the function: each label's line and each region's line range.
struct Snapshot {
    std::vector<int> labelLines;
    std::vector<int> labelRegions;
    std::vector<std::pair<int, int>> regionLines;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(ServiceRig& rig, const std::vector<std::string>& labels) {
    Snapshot snapshot;
    for (const std::string& name : labels) {
        int region = -1;
        snapshot.labelLines.push_back(rig.jumps.LabelLine(name, region));
        snapshot.labelRegions.push_back(region);
    }
    for (const Region& record : rig.function.regions)
        snapshot.regionLines.emplace_back(record.firstLine, record.lastLine);
    return snapshot;
}

const std::vector<std::string> RegionBody = {"_f", "\tLI\tR4,1",  "L1",    "\tADD\tR4,R5", "XX2", "\tDJNZ\tR4,L1",
                                             "L3", "\tLW\tR0,R4", "\tXRET"};
const std::vector<std::string> Labels = {"_f", "L1", "XX2", "L3"};

TEST(RegionMap, RecordsMoveWithInsertedLines) {
    // Every place a line can go: in front of the first label, next to the labels, inside a
    // region, at the end.
    for (int place = 0; place <= static_cast<int>(RegionBody.size()); ++place) {
        SCOPED_TRACE("inserted before line " + std::to_string(place));
        ServiceRig rig(RegionBody);
        ASSERT_TRUE(rig.landings.Open());
        rig.regions.Refresh();
        int at = place;
        rig.edits.InsertInstruction(at, OpLI, "R6", "9", false);
        EXPECT_EQ(at, place + 1);
        const Snapshot moved = Take(rig, Labels);
        rig.landings.Close();
        rig.regions.Refresh();
        EXPECT_EQ(moved, Take(rig, Labels));
    }
}

TEST(RegionMap, RegionsAndLabelIndexAfterLabelsAreInserted) {
    ServiceRig rig(RegionBody);
    ASSERT_TRUE(rig.landings.Open());
    EXPECT_EQ(rig.jumps.LabelIndex("L3"), rig.At("L3"));
    EXPECT_EQ(rig.regions.RegionOfLine(rig.At(" LW R0,R4")), 2);
    // A new region-starting label, and an "X" label that starts none.
    int at = rig.At(" ADD R4,R5");
    rig.edits.InsertLabel(at, "L9");
    at = rig.At(" LW R0,R4");
    rig.edits.InsertLabel(at, "XX5");
    EXPECT_EQ(rig.jumps.LabelIndex("L9"), rig.At("L9"));
    EXPECT_EQ(rig.jumps.LabelIndex("L3"), rig.At("L3"));
    EXPECT_EQ(rig.jumps.LabelIndex("XX5"), rig.At("XX5"));
    EXPECT_EQ(rig.regions.RegionOfLine(rig.At(" ADD R4,R5")), 2);
    EXPECT_EQ(rig.regions.RegionOfLine(rig.At(" LW R0,R4")), 3);
    EXPECT_EQ(rig.function.regions.size(), 4u);
    // An emptied label is no longer found, and its region joins the one before.
    rig.edits.EmptyLine(rig.function.lines[static_cast<size_t>(rig.At("L9"))]);
    EXPECT_EQ(rig.jumps.LabelIndex("L9"), -1);
    EXPECT_EQ(rig.regions.RegionOfLine(rig.At(" ADD R4,R5")), 1);
    rig.landings.Close();
}

TEST(RegionMap, GetRegionNumbersTheRegionsInOrder) {
    ServiceRig rig(RegionBody);
    int region = -1;
    int first = -1;
    int last = -1;
    std::vector<std::vector<int>> found;
    for (int index = 0; index < static_cast<int>(rig.function.lines.size()); ++index)
        if (rig.regions.GetRegion(index, region, first, last))
            found.push_back({index, region, first, last});
    // "XX2" starts no region; the last region runs to the last line.
    EXPECT_EQ(found, (std::vector<std::vector<int>>{{0, 0, 1, 2}, {2, 1, 3, 6}, {6, 2, 7, 8}}));
}

} // namespace
} // namespace qor
