// The build pane's Find in Files tab without a window: the results come to the front with nothing
// selected, a double-click on a hit opens its file at its line, the heading and the summary lead
// nowhere, and F4 / Shift+F4 step through the hits with wrap-around.
#include "shell/buildpane/BuildPaneModel.h"

#include "buildsys/LineDatabase.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/RecordingBuildPaneHost.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using Calls = std::vector<std::string>;

struct FindView : BuildPaneViewIf {
    std::vector<std::string> lines;
    int selection = -2;
    BuildPaneTab tab = BuildPaneTab::Project;
    void SelectTab(BuildPaneTab t) override { tab = t; }
    void FillFunctionSelector(const std::vector<std::string>&, std::string_view) override {}
    void ShowInfoRootPage() override {}
    void FillFindResults(const std::vector<std::string>& l, int s) override {
        lines = l;
        selection = s;
    }
};

struct FindResults : ::testing::Test {
    test::RecordingBuildPaneHost host;
    ScriptedPrompt prompt;
    LineDatabase lines;
    BuildPaneModel model{host, prompt, lines};
    FindView view;

    void SetUp() override {
        model.AttachView(&view);
        model.ShowFindResults({"Searching for \"x\"...", "src/a.c(3): x = 1;", "b file.c(12): y = x;",
                               "2 occurences found in 2 of 5 files in 0.1 Seconds"});
    }
};

TEST_F(FindResults, ShownOnTheirTabWithNothingSelected) {
    EXPECT_EQ(model.Tab(), BuildPaneTab::FindInFiles);
    EXPECT_EQ(view.tab, BuildPaneTab::FindInFiles);
    EXPECT_EQ(view.lines.size(), 4u);
    EXPECT_EQ(view.selection, -1);
}

TEST_F(FindResults, DoubleClickOpensHitsOnly) {
    model.OpenFindResult(0);
    model.OpenFindResult(3);
    model.OpenFindResult(-1);
    EXPECT_TRUE(host.list.calls.empty());
    model.OpenFindResult(2);
    EXPECT_EQ(host.list.calls, (Calls{"open /p/b file.c", "show line 11"}));
    EXPECT_EQ(model.FindSelection(), 2);
    EXPECT_EQ(view.selection, 2);
}

TEST_F(FindResults, F4StepsThroughTheHitsWithWrapAround) {
    model.GotoNextListEntry(false);
    model.GotoNextListEntry(false);
    model.GotoNextListEntry(false);
    model.GotoNextListEntry(true);
    EXPECT_EQ(host.list.calls, (Calls{"open /p/src/a.c", "show line 2", "open /p/b file.c", "show line 11",
                                      "open /p/src/a.c", "show line 2", "open /p/b file.c", "show line 11"}));
    // A new search forgets the hit last opened.
    model.ShowFindResults({"Searching for \"z\"...", "0 occurence found in 0 of 5 files in 0.0 Seconds"});
    EXPECT_EQ(model.FindSelection(), -1);
    host.list.calls.clear();
    model.GotoNextListEntry(false);
    EXPECT_TRUE(host.list.calls.empty());
}

} // namespace
} // namespace qor
