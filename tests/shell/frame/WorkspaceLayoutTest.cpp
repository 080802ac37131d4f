// What the frame keeps of its workspace between runs, and the title it shows.
#include "shell/frame/WorkspaceLayout.h"
#include "shell/frame/MainFrameTitle.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// A WorkspaceLayout is written to and read from an in-memory SettingsStore, and the result is
// compared as a whole value, so a field lost on the way fails the test. The last test covers the
// separate function that joins the frame's title and the document's name.
TEST(WorkspaceLayout, FreshProfileShowsBothBarsAndKeepsThePanesAsCreated) {
    SettingsStore store;
    EXPECT_EQ(ReadWorkspaceLayout(store), WorkspaceLayout{});
}

TEST(WorkspaceLayout, HiddenBarsAndPaneLayoutSurviveTheProfileFile) {
    WorkspaceLayout kept{false, false, "layout2|name=build;caption=Project / Debug;state=2099196|"};
    SettingsStore store;
    WriteWorkspaceLayout(kept, store);
    std::vector<std::string> problems;
    SettingsStore reread;
    // Going through the text form proves that the '=', ';', '/' and '|' inside the pane string do
    // not break the profile syntax.
    reread.FromText(store.ToText(), problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(ReadWorkspaceLayout(reread), kept);
}

TEST(WorkspaceLayout, ValuesOfTheWrongTypeReadAsDefaultsAndAWriteReplacesThem) {
    SettingsStore store;
    store.SetString(WorkspaceLayoutSection, "ToolBar", "0");
    store.SetInt(WorkspaceLayoutSection, "StatusBar", 7); // any non-zero number is shown
    store.SetInt(WorkspaceLayoutSection, "Panes", 3);
    store.SetInt(WorkspaceLayoutSection, "Stale", 1);
    EXPECT_EQ(ReadWorkspaceLayout(store), WorkspaceLayout{});

    WriteWorkspaceLayout(WorkspaceLayout{true, false, ""}, store);
    // An empty pane string leaves no "Panes" value at all, and "Stale" is gone too, because a
    // write replaces the section and not just its own values.
    EXPECT_EQ(store.ValueNames(WorkspaceLayoutSection), (std::vector<std::string>{"ToolBar", "StatusBar"}));
    EXPECT_FALSE(ReadWorkspaceLayout(store).statusBarShown);
}

TEST(MainFrameTitle, NamesTheActiveDocumentAfterTheFramesTitle) {
    EXPECT_EQ(MainFrameTitle("Qorlan", ""), "Qorlan");
    EXPECT_EQ(MainFrameTitle("Qorlan", "main.s"), "Qorlan - main.s");
    EXPECT_EQ(MainFrameTitle("Qorlan", "Untitled"), "Qorlan - Untitled");
    EXPECT_EQ(MainFrameTitle("Qorlan - radio", "main.s"), "Qorlan - radio - main.s");
}

} // namespace
} // namespace qor
