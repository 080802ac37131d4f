// The jump index a scope keeps: made from the lines as they stand when it is first asked for, moved
// with the lines the edits insert, and dropped with the marks when the line count changes behind
// its back. The oracle is an index built afresh over the same lines.
#include "optimiser/JumpLandingCache.h"

#include "optimiser/Opcodes.h"
#include "tests/optimiser/support/ServiceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qor {
namespace {

// The three lists of an index, the names in order, so two indexes compare.
struct LandingLists {
    std::vector<std::pair<std::string, std::vector<int>>> byTarget;
    std::vector<int> dollarJumps;
    std::vector<int> registerJumps;
    bool operator==(const LandingLists&) const = default;
};

LandingLists ListsOf(const JumpLandings& index) {
    LandingLists lists{{index.byTarget.begin(), index.byTarget.end()}, index.dollarJumps, index.registerJumps};
    std::ranges::sort(lists.byTarget);
    return lists;
}

LandingLists FreshLandingsOf(const Function& function) {
    JumpLandings fresh;
    fresh.Build(function);
    return ListsOf(fresh);
}

const std::vector<std::string> JumpingLines = {"L1",  "\tLI\tR4,1", "\tJZ\tL2", "\tJNZ\tL1", "\tJNZ\t$+4",
                                               "XL3", "\tRJMP\tR4", "L2",       "\tJC\tL2",  "\tXRET"};

struct LazyLandingsCase {
    const char* name;
    // The index is asked for before the line goes in.
    bool askedBefore;
    // Where an LI goes in through the edits; -1 for none.
    int insertAt;
};

TEST(JumpLandingCache, IndexMatchesOneBuiltAfreshOverTheSameLines) {
    const std::vector<LazyLandingsCase> cases = {
        {"asked with the lines as they were", false, -1},
        {"asked, then a line inserted in front of the jumps", true, 1},
        {"a line inserted in front of the jumps, then asked", false, 1},
        {"asked, then a line inserted behind every jump", true, 9},
        {"a line inserted at the top, then asked", false, 0},
    };
    for (const LazyLandingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRig rig(JumpingLines);
        const JumpLandingScope scope(rig.landings);
        ASSERT_NE(rig.landings.CurrentMarks(), nullptr);
        EXPECT_FALSE(rig.landings.CurrentMarks()->indexed);
        if (c.askedBefore) {
            EXPECT_EQ(ListsOf(*rig.landings.Current()), FreshLandingsOf(rig.function));
        }
        if (c.insertAt >= 0) {
            int at = c.insertAt;
            rig.edits.InsertInstruction(at, OpLI, "R5", "2", false);
        }
        EXPECT_EQ(ListsOf(*rig.landings.Current()), FreshLandingsOf(rig.function));
    }
}

TEST(JumpLandingCache, MarksKeptWhenTheJumpsAreIndexedLaterDroppedWhenLinesMoveUnseen) {
    ServiceRig rig(JumpingLines);
    const JumpLandingScope scope(rig.landings);
    rig.regions.Refresh();
    EXPECT_TRUE(rig.landings.CurrentMarks()->labelsFresh);
    EXPECT_FALSE(rig.landings.CurrentMarks()->indexed);
    // Indexing the jumps changes no label.
    EXPECT_TRUE(rig.landings.Current()->labelsFresh);
    // A line removed without the edits: nothing noted holds, and nothing is indexed until asked.
    rig.function.lines.pop_back();
    EXPECT_FALSE(rig.landings.CurrentMarks()->labelsFresh);
    EXPECT_FALSE(rig.landings.CurrentMarks()->indexed);
    EXPECT_EQ(ListsOf(*rig.landings.Current()), FreshLandingsOf(rig.function));
}

} // namespace
} // namespace qor
