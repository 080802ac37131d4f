// The build pane without a window: the message of dropped files and what a drop changes, the
// Trace tab's filter menu, the "Hex" box, the function selector's look-up and the located line,
// and what choosing a tab and F4 do with the build list.
#include "shell/buildpane/BuildPaneModel.h"
#include "shell/buildpane/DroppedFiles.h"
#include "shell/buildpane/TraceFilterMenu.h"
#include "shell/menus/ProjectTreeMenu.h"

#include "buildsys/LineDatabase.h"
#include "platform/MonotonicClock.h"
#include "tests/buildsys/support/BuildListDouble.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/FakeEditorControl.h"
#include "tests/shell/support/RecordingBuildPaneHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace qor {
namespace {

// The folder is put before each name as it stands, so it must bring its own slash: "/p/" and
// "main.c" give "/p/main.c".
std::vector<std::string> Paths(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(folder + name);
    return paths;
}

// The drop of main.c (new), util.c (in the project) and notes.txt.
struct Drop {
    // The frame records what a drop does to the project, the prompt supplies the answers, and
    // boardLoads counts the calls of the hook handed over in Run.
    qor::test::FakeFrame frame;
    ScriptedPrompt prompt;
    int boardLoads = 0;

    Drop() {
        frame.projectOpen = true;
        frame.projectFolder = "/p/";
        // With only util.c in the project, it is the one dropped name that can count as already
        // known.
        frame.projectFiles = {"/p/util.c"};
    }
    void Run(const std::vector<std::string>& names) {
        DropFilesOnProject(Paths("/p/", names), frame, prompt, [this] { ++boardLoads; });
    }
};

TEST(BuildPaneModel, DropMessageNamesNewKnownAndUnsupportedFilesInThreeBlocks) {
    Drop drop;
    // The answer has to be waiting before Run, because the question is asked inside that call.
    drop.prompt.Answer(PromptNo);
    drop.Run({"main.c", "util.c", "notes.txt"});
    ASSERT_EQ(drop.prompt.Messages().size(), 1u);
    // Each block carries its own count, and the names are shown relative to the project folder.
    // The doubled blank after the count in the two "Ignoring" headings is part of the exact text
    // compared.
    EXPECT_EQ(drop.prompt.Messages()[0].text, "Add 1 Files to the Project?\r\n  main.c\r\n"
                                              "\r\nIgnoring 1  Files already in Project:\r\n  util.c\r\n"
                                              "\r\nIgnoring 1  unsupported Files:\r\n  notes.txt\r\n");
    EXPECT_EQ(drop.prompt.Messages()[0].caption, "Adding Files to Project");
    EXPECT_EQ(drop.prompt.Messages()[0].buttons, PromptButtons::YesNo);
    // No changes nothing.
    EXPECT_TRUE(drop.frame.calls.empty());
}

TEST(BuildPaneModel, DropOfTenFilesListsEightAndAnEllipsis) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back("f" + std::to_string(i) + ".s");
    // The predicate tells whether a path is already in the project. Answering false for each path
    // puts all ten files among the new ones.
    const DroppedFileLists lists = SortDroppedFiles(Paths("/p/src/", names), [](const std::string&) { return false; });
    ASSERT_EQ(lists.newFiles.size(), 10u);
    std::string expected = "Add 10 Files to the Project?\r\n";
    // The heading still counts all ten, but the names stop after f7.s, and one ellipsis line
    // stands for f8.s and f9.s. The folder below the project stays visible: "/p/src/f0.s" is
    // listed as "src/f0.s".
    for (int i = 0; i < 8; ++i)
        expected += "  src/f" + std::to_string(i) + ".s\r\n";
    expected += "   ...\r\n";
    EXPECT_EQ(DroppedFilesMessage(lists, "/p/"), expected);
}

TEST(BuildPaneModel, DropSortsByExtensionIgnoringCase) {
    // Upper and mixed case (A.C, b.Inc) sort like lower case, and the accepted files keep the
    // order in which they were dropped. Makefile and README end up in neither list.
    const DroppedFileLists lists = SortDroppedFiles({"/p/A.C", "/p/b.Inc", "/p/c.wyx", "/p/d.o", "/p/e.a", "/p/f.h",
                                                     "/p/g.bdl", "/p/Makefile", "/p/dir.v2/README", "/p/h.cpp"},
                                                    [](const std::string&) { return false; });
    EXPECT_EQ(lists.newFiles,
              (std::vector<std::string>{"/p/A.C", "/p/b.Inc", "/p/c.wyx", "/p/d.o", "/p/e.a", "/p/f.h", "/p/g.bdl"}));
    // A file name without a dot is passed over, whatever its folder is called.
    EXPECT_EQ(lists.unsupported, (std::vector<std::string>{"/p/h.cpp"}));
    EXPECT_TRUE(lists.boardDefinitions);
}

TEST(BuildPaneModel, DropOfOnlyUnsupportedFilesOnlyTellsSo) {
    Drop drop;
    // No answer is scripted, since there is nothing to decide: with no new file the message has an
    // Ok button, another caption and only the block of unsupported files.
    drop.Run({"notes.txt", "picture.png"});
    ASSERT_EQ(drop.prompt.Messages().size(), 1u);
    EXPECT_EQ(drop.prompt.Messages()[0].caption, "Dropped Files into Project");
    EXPECT_EQ(drop.prompt.Messages()[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(drop.prompt.Messages()[0].text, "Ignoring 2  unsupported Files:\r\n  notes.txt\r\n  picture.png\r\n");
    EXPECT_TRUE(drop.frame.calls.empty());
}

TEST(BuildPaneModel, DropAnsweredYesAddsTheNewFilesAndSavesTheProject) {
    Drop drop;
    drop.prompt.Answer(PromptYes);
    drop.Run({"main.c", "util.c", "board.BDL", "notes.txt"});
    // The calls are compared in order. The new files come first, in the order dropped, then the
    // image is deleted and the build is no longer current, and the project is saved last, so that
    // the saved state includes the additions. util.c and notes.txt cause no call.
    EXPECT_EQ(drop.frame.calls, (std::vector<std::string>{"AddFileToProject /p/main.c", "AddFileToProject /p/board.BDL",
                                                          "DeleteHexFile", "ClearBuildCurrent", "SaveProject"}));
    // One drop loads the boards once, through the hook and not through the frame, which is why it
    // is missing from the calls above.
    EXPECT_EQ(drop.boardLoads, 1);
}

// Row numbers matter here because menu ids are built from them: group io is rows 0 and 1, group
// dsp is rows 2 and 3. io has one statement on and one off, dsp has both on, and Alpha stands
// after zeta so that sorting shows.
std::vector<TraceStatementRow> GroupedStatements() {
    return {{"zeta", true, "io"}, {"Alpha", false, "io"}, {"beta", true, "dsp"}, {"gamma", true, "dsp"}};
}

TEST(BuildPaneModel, TraceFilterGroupsBecomeSubMenusMarkedWhenMixed) {
    // Row 2, beta, is the selected one. The last argument decides whether the filter is offered: 4
    // gives it, while 1 leaves only the save command.
    const std::vector<PopupItem> menu = TraceTabMenu(GroupedStatements(), 2, 4);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].id, 32885);
    EXPECT_EQ(menu[0].text, "Save trace to file...");
    const PopupItem& filter = menu[1];
    EXPECT_EQ(filter.text, "Trace Filter...");
    // Seven items: two for the selected statement, two fixed commands, a separator and one sub
    // menu for each of the two groups.
    ASSERT_EQ(filter.items.size(), 7u);
    // The selected row's statement first.
    EXPECT_EQ(filter.items[0].id, 5002);
    EXPECT_EQ(filter.items[0].text, "beta");
    EXPECT_TRUE(filter.items[0].checked);
    // A command's id is the base of its range plus the row: 5000 + 2 switches beta, and 5300 + 2
    // is "Only beta".
    EXPECT_EQ(filter.items[1].id, 5302);
    EXPECT_EQ(filter.items[1].text, "Only beta");
    // These two ids do not depend on a row. They lead the menu when no statement is selected.
    EXPECT_EQ(filter.items[2].id, 5998);
    EXPECT_EQ(filter.items[3].id, 5999);
    EXPECT_EQ(filter.items[4].kind, PopupItem::Kind::Separator);

    const PopupItem& io = filter.items[5];
    EXPECT_EQ(io.kind, PopupItem::Kind::SubMenu);
    // The star marks a mixed group: zeta is on and Alpha is off. The check mark is still set, as
    // one enabled statement is enough for it.
    EXPECT_EQ(io.text, "io *");
    EXPECT_TRUE(io.checked);
    ASSERT_EQ(io.items.size(), 6u);
    // The three group commands use the row of the group's first statement, not the number of the
    // group. io starts at row 0, which gives 6000, 6300 and 6600.
    EXPECT_EQ(io.items[0].id, 6000);
    EXPECT_EQ(io.items[0].text, "Only io");
    EXPECT_EQ(io.items[1].id, 6300);
    EXPECT_EQ(io.items[1].text, "None");
    EXPECT_EQ(io.items[2].id, 6600);
    EXPECT_EQ(io.items[2].text, "All");
    EXPECT_EQ(io.items[3].kind, PopupItem::Kind::Separator);
    // Sorted by name without regard to case, ids by table index.
    EXPECT_EQ(io.items[4].text, "Alpha");
    EXPECT_EQ(io.items[4].id, 5001);
    EXPECT_FALSE(io.items[4].checked);
    EXPECT_EQ(io.items[5].text, "zeta");
    EXPECT_EQ(io.items[5].id, 5000);

    const PopupItem& dsp = filter.items[6];
    EXPECT_EQ(dsp.text, "dsp");
    EXPECT_TRUE(dsp.checked);
    // dsp is the second group, but its first statement is row 2, so the id is 6002 and not 6001.
    EXPECT_EQ(dsp.items[0].id, 6002);
    // This is beta again, with the same id as at the top of the filter menu, so both places give
    // the same command.
    EXPECT_EQ(dsp.items[4].id, 5002);
}

TEST(BuildPaneModel, TraceFilterWithOneGroupListsTheStatementsDirectly) {
    // A leading run without a group name is no group, so this is one group.
    const std::vector<TraceStatementRow> statements = {{"b", false, ""}, {"a", true, ""}, {"c", true, "all"}};
    const std::vector<PopupItem> menu = TraceTabMenu(statements, -1, 2);
    ASSERT_EQ(menu.size(), 2u);
    const std::vector<PopupItem>& items = menu[1].items;
    // Without sub menus the list is flat: the two fixed commands, a separator, then the three
    // statements by name.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].id, 5998);
    EXPECT_EQ(items[3].text, "a");
    // Sorting moves "a" to the front of the statements, but its id still comes from its row in the
    // table: 5000 + 1.
    EXPECT_EQ(items[3].id, 5001);
    EXPECT_TRUE(items[3].checked);
    EXPECT_EQ(items[4].text, "b");
    EXPECT_EQ(items[5].text, "c");
    // "c" has a group name, yet it is an ordinary command here, because a single group gets no sub
    // menu.
    EXPECT_EQ(items[5].kind, PopupItem::Kind::Command);
}

TEST(BuildPaneModel, TraceFilterIsAbsentBeforeASessionOrWithoutStatements) {
    // One item means that only the save command is left. Either reason is enough: the last
    // argument is 1, or the table is empty.
    EXPECT_EQ(TraceTabMenu(GroupedStatements(), -1, 1).size(), 1u);
    EXPECT_EQ(TraceTabMenu({}, -1, 4).size(), 1u);
    // A selection beyond the table names no statement.
    EXPECT_EQ(TraceTabMenu(GroupedStatements(), 9, 4)[1].items[0].id, 5998);
}

// Ids of one range would run into the next one from statement 256 on (5000 + 300 is "Only" of
// statement 0): such statements get no commands of their own, and every id offered names the
// statement it is shown for.
TEST(BuildPaneModel, TraceFilterOffersNoIdBeyondItsRange) {
    // The rows are chosen around the limit of 256: "first" covers 0 to 99, "second" 100 to 259 and
    // so crosses it, and "third" begins at 260, wholly beyond it.
    std::vector<TraceStatementRow> statements;
    for (int i = 0; i < 700; ++i)
        statements.push_back({"s" + std::to_string(i), true, i < 100 ? "first" : i < 260 ? "second" : "third"});
    // An ordinary row, the last row that gets commands, the first that gets none, and the last of
    // the table.
    for (int selected : {5, 255, 256, 699}) {
        const std::vector<PopupItem> menu = TraceTabMenu(statements, selected, 4);
        ASSERT_EQ(menu.size(), 2u);
        std::vector<std::string> groups;
        int toggles = 0;
        // The walk has to call itself for sub menus, which a lambda held in auto could not do by
        // its own name, hence the std::function.
        std::function<void(const std::vector<PopupItem>&)> walk = [&](const std::vector<PopupItem>& items) {
            for (const PopupItem& item : items) {
                if (item.kind == PopupItem::Kind::SubMenu) {
                    groups.push_back(item.text);
                    walk(item.items);
                    continue;
                }
                if (item.kind != PopupItem::Kind::Command)
                    continue;
                // Each base owns 300 ids, so an id falls into one range at most. The fixed ids
                // 5998 and 5999 lie between the ranges and match none of them.
                for (int base : {5000, 5300, 6000, 6300, 6600}) {
                    if (item.id < base || item.id >= base + 300)
                        continue;
                    const int index = item.id - base;
                    // For the toggle and "Only" ranges the index is the statement's row, for the
                    // group ranges the row of the group's first statement. The limit holds for
                    // both.
                    EXPECT_LT(index, 256) << item.text;
                    if (base == 5000) {
                        // An id that had run over would show here: its index would lead to a
                        // statement whose name differs from the text of the item.
                        EXPECT_EQ(item.text, statements[static_cast<size_t>(index)].name);
                        ++toggles;
                    }
                    if (base == 5300) {
                        EXPECT_EQ(item.text, "Only " + statements[static_cast<size_t>(index)].name);
                    }
                }
            }
        };
        walk(menu[1].items);
        // "third" is missing because its first row, 260, would give group ids beyond the limit.
        // "second" starts at 100 and keeps its sub menu, although its last four rows are not
        // offered.
        EXPECT_EQ(groups, (std::vector<std::string>{"first", "second"})) << selected;
        // The sub menus hold 100 + 156 = 256 toggles. A selected row below 256 is listed once more
        // at the top, which gives 257 for rows 5 and 255, and 256 for rows 256 and 699.
        EXPECT_EQ(toggles, 256 + (selected < 256 ? 1 : 0)) << selected;
    }
}

// The model is built from the three members above it, so they must stay declared before it:
// members are constructed in order of declaration and destroyed in reverse.
struct BuildPaneModelPane : ::testing::Test {
    test::RecordingBuildPaneHost host;
    ScriptedPrompt prompt;
    LineDatabase lines;
    BuildPaneModel pane{host, prompt, lines};
};

TEST_F(BuildPaneModelPane, HexToggledTwiceIsHexadecimalAgain) {
    int refreshes = 0;
    // The hook must be told that the stack is not concerned. Each toggle calls it once, so the two
    // toggles below give a count of 2.
    pane.refreshDebugViews = [&](bool withStack) {
        EXPECT_FALSE(withStack);
        ++refreshes;
    };
    EXPECT_EQ(pane.WatchFormat(), 3);
    pane.ToggleHex();
    EXPECT_EQ(pane.WatchFormat(), 2);
    pane.ToggleHex();
    EXPECT_EQ(pane.WatchFormat(), 3);
    EXPECT_EQ(refreshes, 2);
}

TEST(BuildPaneModelFunctions, FindDocEntryTakesTheNameOrItsLocalFunctions) {
    // The order of the rows is the point. "main" finds row 1, main$1, before the exact name in row
    // 2, because the first match wins. Row 0, mainloop, is passed over, and so is "mai": beginning
    // alike is not enough, only a "$" may follow the name.
    const std::vector<FunctionListEntry> functions = {
        {"a.c", "mainloop", 3}, {"a.c", "main$1", 9}, {"a.c", "main", 20}, {"b.c", "init", 1}};
    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"main", 1}, Case{"mainloop", 0}, Case{"init", 3}, Case{"mai", -1}, Case{"exit", -1}})
        EXPECT_EQ(FindDocEntry(functions, c.name), c.index) << c.name;
}

TEST_F(BuildPaneModelPane, LocatedFunctionSelectsItsWholeLineInAnLfFile) {
    const std::string folder = test::ScratchFolder("build-pane-locate");
    test::WriteFileBytes(folder + "main.c", "int x;\nint main(void)\n{\n}\n");
    FakeEditorControl editor;
    // The editor is loaded by hand and given to the host, whose record of calls then shows what
    // the model asked to open.
    ASSERT_TRUE(editor.LoadFile(folder + "main.c"));
    host.editor = &editor;
    host.list.projectFolder = folder;
    // First line 2: the zero-based line 1.
    ASSERT_TRUE(pane.LocateFunction({"main.c", "main", 2}));
    EXPECT_EQ(host.list.calls, (std::vector<std::string>{"open " + folder + "main.c", "show line 1"}));
    // The selection covers the line without its line end, although the file separates its lines
    // with a bare line feed.
    EXPECT_EQ(editor.GetSelectedText(), "int main(void)");
    // A first line of 0 selects line 0.
    ASSERT_TRUE(pane.LocateFunction({"main.c", "x", 0}));
    EXPECT_EQ(editor.GetSelectedText(), "int x;");
    // -1 is what FindDocEntry returns for an unknown name, so its result can be passed on without
    // a check.
    EXPECT_FALSE(pane.LocateDocEntry(-1));
    EXPECT_FALSE(pane.LocateDocEntry(0)); // no debug information loaded
}

TEST_F(BuildPaneModelPane, ATraceRowOpensItsStatementsWholeLineOrNothing) {
    const std::string folder = test::ScratchFolder("build-pane-trace");
    test::WriteFileBytes(folder + "main.c", "int x;\n  TRACE(\"x=%d\", x);\n");
    FakeEditorControl editor;
    ASSERT_TRUE(editor.LoadFile(folder + "main.c"));
    host.editor = &editor;
    // Unlike LocateFunction, this takes a full path and a line that already counts from zero: 1 is
    // the TRACE line, selected with its leading blanks.
    ASSERT_TRUE(pane.OpenTraceSourceLine(folder + "main.c", 1));
    EXPECT_EQ(host.list.calls, std::vector<std::string>{"open " + folder + "main.c"});
    EXPECT_EQ(editor.GetSelectedText(), "  TRACE(\"x=%d\", x);");
    // A file that does not open selects nothing in the editor that happens to be active.
    editor.SetSelection(0, 0);
    // The selection was emptied just before. Otherwise the TRACE line would still be selected, and
    // the last check could not show that the failed call selects nothing.
    host.list.opens = false;
    EXPECT_FALSE(pane.OpenTraceSourceLine(folder + "gone.c", 0));
    EXPECT_EQ(editor.GetSelectedText(), "");
}

TEST_F(BuildPaneModelPane, ChoosingTheBuildTabRereadsTheMessagesWithoutSelectingTheLastLine) {
    test::BuildListDouble list;
    // The owner double gives the log its list under the control id, so lines appended to the log
    // arrive in the list whose selections are checked below.
    test::BuildListOwnerDouble owner(BuildListControlId, list);
    ManualClock clock;
    BuildLog log(&owner, BuildListControlId, clock);
    log.Clear();
    log.AppendBuildLine("Assembling a.s");
    log.AppendBuildLine("!E /p/a.s(3): bad");
    pane.AttachLog(log);
    // One document is open. Its old marks are reset before the messages are annotated again.
    host.list.documents = {"/p/a.s"};

    pane.TabChosen(1);
    EXPECT_EQ(pane.Tab(), BuildPaneTab::Build);
    // The old marks go first, then the new ones are set; the other way round the reset would wipe
    // them. "Assembling a.s" names no line and gives no annotation. The text drops the folder, so
    // "/p/a.s(3)" reads "a.s(3)", while the line number stays one-based.
    EXPECT_EQ(host.list.calls,
              (std::vector<std::string>{"forget located", "reset /p/a.s", "annotate /p/a.s 3 E !E a.s(3): bad"}));
    // Exactly one selection is made, and it is -1, so no line is highlighted after the messages
    // are read again.
    EXPECT_EQ(list.selections, (std::vector<int>{-1}));

    // Shift+F4 on the first item goes to the last and opens it.
    list.selection = 0;
    host.list.calls.clear();
    pane.GotoNextListEntry(true);
    EXPECT_EQ(list.selection, 1);
    EXPECT_EQ(host.list.calls, (std::vector<std::string>{"open /p/a.s", "show line 2"}));

    // Other tabs have no list for F4.
    pane.TabChosen(0);
    EXPECT_TRUE(pane.AcceptsDroppedFiles());
    pane.GotoNextListEntry(false);
    // The build list keeps its selection, since F4 does nothing while the Project tab is in front.
    EXPECT_EQ(list.selection, 1);
    // -1 names no tab, and the pane is on Project afterwards.
    pane.TabChosen(-1);
    EXPECT_EQ(pane.Tab(), BuildPaneTab::Project);
}

TEST_F(BuildPaneModelPane, ABuildStartForgetsTheLineLastOpened) {
    test::BuildListDouble list;
    test::BuildListOwnerDouble owner(BuildListControlId, list);
    ManualClock clock;
    BuildLog log(&owner, BuildListControlId, clock);
    log.Clear();
    log.AppendBuildLine("!W1 /p/a.s(4): x");
    pane.AttachLog(log);
    list.selection = 0;
    pane.OpenSelectedBuildLine();
    // Opening a line makes the model remember it. The reset must come before the update, which
    // would otherwise have a remembered line to go back to.
    pane.ResetMessagePosition();
    // Emptying the record leaves only what the update itself selects.
    list.selections.clear();
    pane.UpdateBuildMessages(false);
    EXPECT_EQ(list.selections, (std::vector<int>{-1}));
}

// Writes a menu as plain texts for comparison: "-" for a separator, otherwise id and text. A title
// has id 0, which gives "0 Sources". The part after a tab is the shortcut shown.
std::vector<std::string> IdsAndTexts(const std::vector<PopupItem>& items) {
    std::vector<std::string> texts;
    for (const PopupItem& item : items)
        texts.push_back(item.kind == PopupItem::Kind::Separator ? "-" : std::to_string(item.id) + " " + item.text);
    return texts;
}

struct ProjectTreeRig {
    CProjectTree tree;
    ProjectFileList files;
    CProjectTree::Item* folder = nullptr;
    CProjectTree::Item* file = nullptr;
    int hexDeletes = 0;
    // The first hook counts deletions of the image, the second supplies the name of a new folder
    // without a dialog. The first one captures this, so a copied rig would still count in the
    // original.
    ProjectTreeMenuHooks hooks{[this] { ++hexDeletes; }, [] { return std::optional<std::string>("Docs"); }};

    ProjectTreeRig() {
        tree.AddFolder("Sources", 1, 0, true);
        folder = tree.FindFolder(1);
        // The list's Insert returns the index of the new entry, and the tree item keeps a pointer
        // to that entry. The 1 in both calls is the id of the folder "Sources" added above.
        file = tree.InsertFileItem(1, &files[files.Insert("/p/src/a.c", false, 1)]);
    }
};

TEST(BuildPaneModel, ProjectTreeMenuByItem) {
    ProjectTreeRig rig;
    // A folder is offered both ignore and cancel, as its files may differ. A file is offered only
    // the one that fits its own state, and a click beside all items (null) leaves just the command
    // for a new folder.
    EXPECT_EQ(
        IdsAndTexts(ProjectTreeMenu(rig.folder, rig.files, "/p/")),
        (std::vector<std::string>{"0 Sources", "-", "33001 Cancel ignore\t>", "33002 Ignore Folder\t<",
                                  "33003 Remove Folder (pull contents here)\tShift+Del", "33004 Add Project Folder"}));
    EXPECT_EQ(ProjectTreeMenu(rig.folder, rig.files, "/p/")[0].kind, PopupItem::Kind::Title);
    EXPECT_EQ(IdsAndTexts(ProjectTreeMenu(rig.file, rig.files, "/p/")),
              (std::vector<std::string>{"0 src/a.c", "-", "33002 Ignore File\t<",
                                        "33003 Remove File from project\tShift+Del", "33004 Add Project Folder"}));
    EXPECT_EQ(IdsAndTexts(ProjectTreeMenu(nullptr, rig.files, "/p/")),
              (std::vector<std::string>{"33004 Add Project Folder"}));

    // Ignoring deletes the image, and the file's menu then offers to take it back.
    ASSERT_TRUE(RunProjectTreeMenuCommand(ProjectTreeMenuId::Ignore, rig.tree, rig.files, rig.file, rig.hooks));
    EXPECT_TRUE(rig.files[0].ignored);
    // The deletion goes through the hook, once for the command.
    EXPECT_EQ(rig.hexDeletes, 1);
    EXPECT_EQ(ProjectTreeMenu(rig.file, rig.files, "/p/")[2].text, "Cancel Ignored\t>");

    // A new folder goes right after the item clicked.
    ASSERT_TRUE(RunProjectTreeMenuCommand(ProjectTreeMenuId::AddFolder, rig.tree, rig.files, rig.folder, rig.hooks));
    // The new folder becomes a neighbour of "Sources" under the root, at index 1, and not its
    // child.
    ASSERT_EQ(rig.tree.Root().children.size(), 2u);
    EXPECT_EQ(rig.tree.Root().children[1]->name, "Docs");

    // A file no longer in the list gets no menu.
    rig.files.RemoveAt(0);
    EXPECT_TRUE(ProjectTreeMenu(rig.file, rig.files, "/p/").empty());
}

} // namespace
} // namespace qor
