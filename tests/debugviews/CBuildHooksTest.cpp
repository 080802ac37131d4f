// The debugger views' build hooks over the build pane's real debugger state: the post-link
// fixture's lines, listing keys and sources come through unchanged, a list already holding
// locations keeps them, and the Wyx load and the refresh reach the build's own commands.
#include "debugviews/CBuildHooks.h"

#include "tests/debug/support/DebuggerCommandRig.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

class BuildHooks : public ::testing::Test, public test::DebuggerCommandRig {
protected:
    BuildHooks() : DebuggerCommandRig(test::ScratchFolder()) {}

    CBuildDebuggerServices Services() {
        CBuildDebuggerServices services;
        services.listing = &step;
        services.refreshDebugViews = [this](bool withStack) { refreshes.push_back(withStack); };
        return services;
    }
};

TEST_F(BuildHooks, SourceLinesListingKeysAndSourcesComeFromTheBuild) {
    ASSERT_TRUE(LoadPostLinkProgram()) << build.LastError();
    CBuildHooks hooks(build, Services());

    SourceLocationList locations;
    locations.Append(0x99, false, "", {});
    hooks.ResolveSourceLine(Source("main.s"), 8, false, locations);
    ASSERT_EQ(locations.Count(), 2u);
    EXPECT_EQ(locations[0].address, 0x99u);
    EXPECT_EQ(locations[1].address, 0x407u);
    hooks.ResolveSourceLine(Source("main.s"), 11, false, locations);
    EXPECT_EQ(locations.Count(), 2u) << "a line without code adds nothing";

    const int32_t kyvKey = hooks.LineIndexToAddress(0x407, "");
    EXPECT_EQ(kyvKey, step.ListingLineOfAddress(0x407, ""));
    ASSERT_GE(kyvKey, 0);
    int32_t line = -1;
    EXPECT_EQ(hooks.SourceOfAddress(kyvKey, line), Source("main.s"));
    EXPECT_EQ(line, 8);

    const int32_t wyxKey = hooks.LineIndexToAddress(2, "FILTER");
    ASSERT_GE(wyxKey, 0);
    EXPECT_EQ(hooks.SourceOfAddress(wyxKey, line), Source("filter.wyx"));
    EXPECT_EQ(line, 2);

    SourceLocationList listing;
    hooks.ResolveSourceLine("", wyxKey, true, listing);
    ASSERT_EQ(listing.Count(), 1u);
    EXPECT_TRUE(listing[0].isWyx);
    EXPECT_EQ(listing[0].moduleName, "FILTER");

    // No key, and a key without source: nothing, the line untouched.
    EXPECT_EQ(hooks.LineIndexToAddress(0x7FFF0, ""), -1);
    line = -5;
    EXPECT_EQ(hooks.SourceOfAddress(-1, line), "");
    EXPECT_EQ(hooks.SourceOfAddress(0, line), "");
    EXPECT_EQ(line, -5);
}

TEST_F(BuildHooks, WithoutListingQueriesOrRefreshTheHooksAnswerNone) {
    ASSERT_TRUE(LoadPostLinkProgram()) << build.LastError();
    CBuildHooks hooks(build, CBuildDebuggerServices{});
    EXPECT_EQ(hooks.LineIndexToAddress(0x407, ""), -1);
    int32_t line = -5;
    EXPECT_EQ(hooks.SourceOfAddress(3, line), "");
    EXPECT_EQ(line, -5);
    hooks.RefreshDebugViews(true);
    EXPECT_TRUE(refreshes.empty());
}

TEST_F(BuildHooks, RefreshAndWyxLoadReachTheBuild) {
    CBuildHooks hooks(build, Services());
    hooks.RefreshDebugViews(true);
    hooks.RefreshDebugViews(false);
    EXPECT_EQ(refreshes, (std::vector<bool>{true, false}));

    // The build refuses the load while no project is open, and the hook says so.
    projectOpen = false;
    EXPECT_FALSE(hooks.LoadWyxProgram());
}

} // namespace
} // namespace qor
