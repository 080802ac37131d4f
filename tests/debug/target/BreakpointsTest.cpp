// The Kyv breakpoints against the debug information: after a build those on lines without code
// go, listed in one box, and the others move to their line's code; after a rebuild they follow
// their line into the new listing; the debug bar's commands are enabled where they can act.
#include "debug/target/BreakpointMarkers.h"
#include "tests/debug/support/DebuggerCommandRig.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qor {
namespace {

const std::string Heading = "Warning: 1 Breakpoint(s) on non executable line removed:\r\n";

class Breakpoints : public ::testing::Test, public test::DebuggerCommandRig {
protected:
    Breakpoints() : DebuggerCommandRig(test::ScratchFolder()) {}

    TargetBreakpointList& List() { return target.Breakpoints(); }
    // key -> line of the breakpoint markers in the document.
    std::map<int, int> Markers(const std::string& path) { return documents.markers[{path, KyvBreakpointMarker}]; }
    std::vector<std::string> Positions() {
        std::vector<std::string> out;
        for (const TargetBreakpoint& b : List().Items())
            out.push_back(b.sourceFile.substr(folder.size()) + ":" + std::to_string(b.sourceLine) + "@" +
                          std::to_string(b.address));
        return out;
    }
};

TEST_F(Breakpoints, ABreakpointOnACommentLineIsRemovedWithOneBox) {
    ASSERT_TRUE(LoadCProgram());
    List().AddSource(1, Source("a.c"), 9);  // a comment line
    List().AddSource(2, Source("a.c"), 13); // code at 0x404
    List().AddSource(3, Source("b.c"), 9);  // code at 0x413
    documents.Add(Source("a.c"));
    documents.Add(Source("b.c"));
    documents.Add(folder + "build/app.lst").info.appListing = true;
    documents.AddMarker(Source("a.c"), 9, 1, KyvBreakpointMarker);
    documents.AddMarker(Source("b.c"), 9, 3, KyvBreakpointMarker);
    documents.AddMarker(folder + "build/app.lst", 9, 7, KyvBreakpointMarker);

    build.ValidateBreakpoints();

    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, Heading + Source("a.c") + "(9)\r\n");
    EXPECT_EQ(prompt.Messages()[0].caption, "Qorlan");
    EXPECT_EQ(prompt.Messages()[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(Positions(), (std::vector<std::string>{"src/a.c:13@1028", "src/b.c:9@1043"}));
    // The marker goes from line 9 of every source document, the listing keeps its own, and the
    // remaining breakpoints are marked under their new addresses.
    EXPECT_EQ(Markers(Source("a.c")), (std::map<int, int>{{0x404, 13}}));
    EXPECT_EQ(Markers(Source("b.c")), (std::map<int, int>{{0x413, 9}}));
    EXPECT_EQ(Markers(folder + "build/app.lst"), (std::map<int, int>{{7, 9}}));
}

TEST_F(Breakpoints, TwoRemovedBreakpointsShareTheBox) {
    ASSERT_TRUE(LoadCProgram());
    List().AddSource(1, Source("a.c"), 9);
    List().AddSource(2, Source("b.c"), 12);
    List().AddSource(3, Source("util.h"), 2);
    build.ValidateBreakpoints();
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text, "Warning: 2 Breakpoint(s) on non executable line removed:\r\n" +
                                             Source("a.c") + "(9)\r\n" + Source("b.c") + "(12)\r\n");
    // A line in two scopes takes its first location.
    EXPECT_EQ(Positions(), std::vector<std::string>{"src/util.h:2@1025"});
}

TEST_F(Breakpoints, NoBoxWhileEveryBreakpointHasCode) {
    ASSERT_TRUE(LoadCProgram());
    List().AddSource(1, Source("a.c"), 10);
    build.ValidateBreakpoints();
    EXPECT_TRUE(prompt.Messages().empty());
    EXPECT_EQ(Positions(), std::vector<std::string>{"src/a.c:10@1026"});
}

TEST_F(Breakpoints, RelocationMovesABreakpointWithItsLine) {
    ASSERT_TRUE(LoadPostLinkProgram());
    // Listing lines of the build before: the one on line 8 of main.s moves to the listing line of
    // its code now; the one on a line without code keeps its old listing line.
    List().AddSource(1, Source("main.s"), 8)->listingLine = 3;
    List().AddSource(2, Source("main.s"), 11)->listingLine = 5;
    build.RelocateBreakpoints();
    const int32_t expected = step.ListingLineOfAddress(0x407, "");
    ASSERT_GT(expected, 3);
    EXPECT_EQ(List().Find(1)->listingLine, expected);
    EXPECT_EQ(List().Find(2)->listingLine, 5);
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(Breakpoints, TheToggleCommandIsEnabledOnLinesWithCode) {
    ASSERT_TRUE(LoadPostLinkProgram());
    EXPECT_FALSE(build.OnUpdateToggleKyvBreakpoint()); // no active view
    struct Case {
        std::string path;
        bool listing;
        int32_t line;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {Source("main.s"), false, 8, true},
        {Source("main.s"), false, 11, false},
        {Source("filter.wyx"), false, 2, true},
        {folder + "build/app.lst", true, step.ListingLineOfAddress(0x40B, ""), true},
        {folder + "build/app.lst", true, 0, false},
    };
    for (const Case& c : cases) {
        views.active = ActiveSourceView{c.path, c.listing, c.line};
        EXPECT_EQ(build.OnUpdateToggleKyvBreakpoint(), c.enabled) << c.path << " " << c.line;
    }
}

TEST_F(Breakpoints, RemoveAllRepairsTheTargetAndClearsEveryMarker) {
    EXPECT_FALSE(build.OnUpdateRemoveAllKyvBreakpoints());
    List().AddSource(0x404, Source("a.c"), 13);
    EXPECT_TRUE(build.OnUpdateRemoveAllKyvBreakpoints());
    documents.Add(Source("a.c"));
    documents.Add(folder + "build/app.lst").info.appListing = true;
    documents.AddMarker(Source("a.c"), 13, 0x404, KyvBreakpointMarker);
    documents.AddMarker(folder + "build/app.lst", 20, 0x404, KyvBreakpointMarker);

    build.OnRemoveAllKyvBreakpoints();

    EXPECT_EQ(target.Calls(), std::vector<std::string>{"ClearBreakpoints 1"});
    EXPECT_TRUE(List().Items().empty());
    EXPECT_TRUE(Markers(Source("a.c")).empty());
    EXPECT_TRUE(Markers(folder + "build/app.lst").empty());
    EXPECT_EQ(views.calls, std::vector<std::string>{"FocusActiveView"});
    EXPECT_FALSE(build.OnUpdateRemoveAllKyvBreakpoints());
}

} // namespace
} // namespace qor
