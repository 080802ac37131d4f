// The build list after a build: messages and annotations, a double-click on a line, and F4 /
// Shift+F4 over the lists of the build pane.
#include "buildsys/BuildListActions.h"
#include "buildsys/BuildListNavigation.h"
#include "tests/platform/support/ScriptedPrompt.h"

#include "support/BuildListDouble.h"
#include "support/BuildListHostDouble.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// The order of the members matters: owner is built on list, log on owner and clock, and actions on
// log, store, host and prompt, so each has to be declared after what it uses.
struct BuildListFixture : ::testing::Test {
    ManualClock clock;
    BuildListDouble list;
    BuildListOwnerDouble owner{BuildListControlId, list};
    BuildLog log{&owner, BuildListControlId, clock};
    FileLineMessages store;
    BuildListHostDouble host;
    ScriptedPrompt prompt;
    BuildListActions actions{log, store, host, prompt};

    void Fill(const std::vector<std::string>& lines) {
        // Clear must come first: the log looks up its list control there, and lines appended
        // earlier would not reach list.items. It also sets the counts and the elapsed time back.
        log.Clear();
        log.AppendLines(lines);
    }
};

TEST_F(BuildListFixture, UpdateAnnotatesOpenDocumentsAndScrollsToTheEnd) {
    Fill({"Compiling main.c", "!E /p/a.s(12): bad", "!W /p/a.s(3): odd", "!I /p/b.s(1): note"});
    // One open document has messages and the other has none. Both are reset, so old annotations go
    // away even where the new build reports nothing, while b.s has a message but is not open and
    // gets no call.
    host.documents = {"/p/a.s", "/p/c.s"};
    actions.UpdateBuildMessages(true);
    // Annotations come in order of line number, 3 before 12, although the error was logged first,
    // and their text has the folder /p/ taken off.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"focus build tab", "reset /p/a.s", "annotate /p/a.s 3 W !W a.s(3): odd",
                                        "annotate /p/a.s 12 E !E a.s(12): bad", "reset /p/c.s"}));
    // Selecting the last line, index 3, brings it into view; -1 then takes the selection away
    // again, so no line looks chosen by the user.
    EXPECT_EQ(list.selections, (std::vector<int>{3, -1}));
    EXPECT_EQ(list.repaints, 1);
    // A message for a file that is not open is still kept in the store.
    EXPECT_NE(store.FindFile("b.s"), nullptr);
}

TEST_F(BuildListFixture, DoubleClickOpensTheFileAtTheLineAndIsRememberedForTheNextUpdate) {
    Fill({"Compiling main.c", "!E a.s(12): bad", "!E a.s(12): text Expanded from M1 in m.inc(7)"});
    list.selection = 1;
    actions.OpenSelectedLine();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open /p/a.s", "show line 11"}));
    EXPECT_EQ(actions.SavedSelection(), 1);

    host.calls.clear();
    list.selection = 2;
    actions.OpenSelectedLine();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open /p/m.inc", "show line 6"}));

    host.calls.clear();
    // A progress line opens its file without going to a line, even with the time suffix the log
    // has added. It is not remembered either, so the saved selection stays at 2, the last
    // diagnostic opened.
    list.selection = 0;
    actions.OpenSelectedLine();
    EXPECT_EQ(host.calls, std::vector<std::string>{"open /p/main.c"});
    EXPECT_EQ(actions.SavedSelection(), 2);

    list.selections.clear();
    actions.UpdateBuildMessages(false);
    EXPECT_EQ(list.selections, std::vector<int>{2});
}

TEST_F(BuildListFixture, DoubleClickWithoutPlaceOrSelectionDoesNothing) {
    Fill({"Linking", "!E x(3) text"});
    // The three cases are no selection, a line that names no file, and a line with an error mark
    // whose parenthesis is not followed by a colon.
    for (int selection : {-1, 0, 1}) {
        list.selection = selection;
        actions.OpenSelectedLine();
    }
    // When the document cannot be opened, the attempt is recorded but no line is shown and no
    // message appears.
    host.opens = false;
    Fill({"!E a.s(2): file that does not open"});
    list.selection = 0;
    actions.OpenSelectedLine();
    EXPECT_EQ(host.calls, std::vector<std::string>{"open /p/a.s"});
    EXPECT_TRUE(prompt.Messages().empty());
}

TEST_F(BuildListFixture, CompilerThatRejectedUserVariablesIsExplained) {
    // The name <cmdarg> stands where a file name would be: the compiler complains about its
    // command line. There is nothing to open, so the user gets an explanation instead.
    Fill({"!E <cmdarg>(1): unknown option"});
    list.selection = 0;
    actions.OpenSelectedLine();
    EXPECT_TRUE(host.calls.empty());
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].text,
              "The C compiler did not accept the user variables format\nPlease check Settings");
}

TEST_F(BuildListFixture, F4StepsThroughTheBuildListAndOpensOnlyDiagnostics) {
    Fill({"Compiling main.c", "!E a.s(12): bad", "Assembling a.s"});
    actions.GotoNextBuildEntry(false); // no selection: the first line, acted on
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"open /p/main.c"});
    host.calls.clear();
    actions.GotoNextBuildEntry(false);
    EXPECT_EQ(list.selection, 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open /p/a.s", "show line 11"}));
    host.calls.clear();
    actions.GotoNextBuildEntry(false);
    EXPECT_EQ(list.selection, 2);
    EXPECT_TRUE(host.calls.empty());
    actions.GotoNextBuildEntry(false);
    EXPECT_EQ(list.selection, 0);
    EXPECT_TRUE(host.calls.empty());
    actions.GotoNextBuildEntry(true); // Shift+F4 on the first line: the last one
    EXPECT_EQ(list.selection, 2);
}

TEST(BuildListNavigation, StepsByTab) {
    BuildListDouble list;
    // All cases step over these three lines: a progress line at 0 and diagnostics at 1 and 2.
    list.items = {"Compiling main.c", "!E a.s(1): x", "!W a.s(2): y"};
    struct Case {
        BuildPaneTab tab;
        int selection;
        bool previous;
        std::optional<ListStep> expected;
    };
    const Case cases[] = {
        {BuildPaneTab::Project, 0, false, std::nullopt},
        {BuildPaneTab::Watch, -1, false, std::nullopt},
        {BuildPaneTab::Info, 1, true, std::nullopt},
        {BuildPaneTab::Build, -1, true, ListStep{0, true}},
        {BuildPaneTab::Build, 2, false, ListStep{0, false}},
        {BuildPaneTab::Build, 0, false, ListStep{1, true}},
        {BuildPaneTab::Build, 0, true, ListStep{2, true}},
        {BuildPaneTab::CallStack, -1, false, ListStep{0, false}},
        {BuildPaneTab::CallStack, 0, true, ListStep{2, false}},
        {BuildPaneTab::FindInFiles, -1, false, ListStep{0, true}},
        {BuildPaneTab::FindInFiles, 1, false, ListStep{2, true}},
        {BuildPaneTab::Trace, 2, false, ListStep{0, true}},
        {BuildPaneTab::Trace, 1, true, ListStep{0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << static_cast<int>(c.tab) << " selection " << c.selection
                                        << (c.previous ? " previous" : " next"));
        list.selection = c.selection;
        const std::optional<ListStep> step = NextListStep(c.tab, list, c.previous);
        // Both sides must agree on whether there is a step before either optional is read.
        ASSERT_EQ(step.has_value(), c.expected.has_value());
        if (!step)
            continue;
        EXPECT_EQ(step->index, c.expected->index);
        EXPECT_EQ(step->activate, c.expected->activate);
    }
    // An empty list gives no step in either direction, even on tabs that otherwise have one.
    list.items.clear();
    list.selection = -1;
    EXPECT_FALSE(NextListStep(BuildPaneTab::Build, list, false));
    EXPECT_FALSE(NextListStep(BuildPaneTab::FindInFiles, list, true));
}

} // namespace
} // namespace qor::test
