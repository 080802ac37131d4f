// The output pane of an assembler project in a folder whose name holds a blank and parentheses:
// the symbols and files it lists, the places its build and find lines open, F4 and Shift+F4
// around the ends of a list, the search summary, the image's age against its sources by the
// file system's times, and watches of Wyx code.
#include "debugviews/ProjectPaneModel.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "debugviews/WatchTreeModel.h"
#include "tests/debug/support/DebuggerCommandDoubles.h"
#include "tests/debugviews/support/ProjectPaneDoubles.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace qor {
namespace {

// Sets the access time and the modification time alike, to the nanosecond. A failed ASSERT in a
// helper leaves only the helper, not the test that called it.
void SetModifiedTime(const std::string& path, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Real files in a scratch folder supply what is searched and whose times are compared, while the
// symbol directory is filled by hand; nothing is assembled. The doubles record what the model asks
// of its surroundings.
class ProjectPaneModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::ScratchFolder() + "My Project (2)/";
        // A folder left by an earlier test is no error here, and the files below are written anew
        // for each test.
        std::filesystem::create_directories(folder);
        host.folder = folder;
        host.name = "a";
        test::WriteFileBytes(folder + "a.s", "start:\r\n  ld r0, #1\r\n  include \"b.inc\"\r\n");
        test::WriteFileBytes(folder + "b.inc", "table: dw 1, 2\r\n");
        test::WriteFileBytes(folder + "fir.wyx", "loop: nop\r\n");
        test::WriteFileBytes(folder + "a.bin", "image");

        ProgramModuleRef kyv = symbols.AddModule(folder + "a.s", 0, 0, false, false, "", -1, 0);
        kyv.AddSymbol("START", 0x100, 1, 0);
        // This name and $SIGNATURE further down are in the directory but must not appear in the
        // symbol list.
        kyv.AddSymbol("_2AHIDDEN", 0x102, 1, 1);
        kyv.AddSymbol("XDATAPAGE", 0x12, 3, 2);
        kyv.AddListedLine(true, 0, 0x100);
        kyv.AddListedLine(true, 1, 0x101);
        ProgramModuleRef inc = symbols.AddModule(folder + "b.inc", 2, 0, false, false, "", -1, 0);
        inc.AddSymbol("TABLE", 0x200, 3, 0);
        inc.AddListedLine(true, 0, 0x200);
        // This module carries the program name FIR, which is put before its symbols: LOOP is
        // listed as FIR:LOOP.
        ProgramModuleRef wyx = symbols.AddModule(folder + "fir.wyx", 3, 0, false, true, "FIR", 0x300, 8);
        wyx.AddSymbol("$SIGNATURE", 0x1234, 0, 0);
        wyx.AddSymbol("LOOP", 0, 0, 0);
        wyx.AddListedLine(true, 0, 0);
        // The include file again, as a second module of the same source.
        symbols.AddModule(folder + "B.INC", 4, 0, false, false, "", -1, 0);

        model.SetWatchLists(&watch1, &watch2);
        // This takes the symbols from the directory, so it has to follow all the additions above.
        model.FillProjectSymbols();
    }

    std::string folder;
    test::PaneHost host;
    ProgramSymbolDirectory symbols;
    test::PaneDocuments documents;
    test::RecordingSourceViews views;
    ScriptedPrompt prompt;
    // The model is built from the five members before it, so they must be declared first. The
    // watch lists come later and are handed over by pointer in SetUp.
    ProjectPaneModel model{{host, symbols, documents, views, prompt}};
    DebugInfo info;
    WatchEnvironment env{info};
    WatchTreeModel watch1{env, true};
    WatchTreeModel watch2{env, true};
};

TEST_F(ProjectPaneModelTest, ListsSymbolsAndFilesOfTheProgram) {
    // The order is that of the modules, and of the symbols within each.
    EXPECT_EQ(model.Symbols(), (std::vector<std::string>{"START", "XDATAPAGE", "TABLE", "FIR:LOOP"}));
    EXPECT_EQ(model.SymbolSelection(), 0);
    EXPECT_EQ(model.XdataLabelText(), "XDATAPAGE");
    // The value 0x12 is shown as four hex digits.
    EXPECT_EQ(model.XdataValueText(), "0012");
    EXPECT_EQ(host.xdata, "XDATAPAGE");
    EXPECT_EQ(model.ProjectNameText(), "a");
    EXPECT_EQ(model.TargetText(), "QORC242");
    EXPECT_EQ(model.CurrentTab(), ProjectPaneModel::ProjectTab);
    // B.INC was added as a further module but is not listed again: file names are compared without
    // regard to case.
    EXPECT_EQ(model.ListLines(), (std::vector<std::string>{"a.s", "b.inc", "fir.wyx"}));
    EXPECT_EQ(model.TabTitles(), (std::vector<std::string>{"Project", "Build", "Watch", "Find in Files"}));

    model.OpenListLine(2);
    // The list shows the bare name, but the full path is opened. A file line names no place, so no
    // line is shown after it.
    EXPECT_EQ(views.calls, (std::vector<std::string>{"OpenDocumentFile " + folder + "fir.wyx"}));
}

TEST_F(ProjectPaneModelTest, BuildLinesOpenTheirPlaceAcrossFoldersWithBlanks) {
    model.SetBuildLines({"Assembling a.s", "!E " + folder + "a.s(12): bad", "!W " + folder + "b.inc(1): odd (really)",
                         "Build completed 1 error(s), 1 warning(s)"});
    // Only the error counts; the warning line must not raise the number.
    EXPECT_EQ(model.CountBuildErrors(), 1);
    model.ShowBuildTab();
    // The project's folder is cut from the text shown, yet opening the line still uses the full
    // path.
    EXPECT_EQ(model.ListLines()[1], "!E a.s(12): bad");
    EXPECT_EQ(model.ListLines()[2], "!W b.inc(1): odd (really)");

    model.OpenListLine(1);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"OpenDocumentFile " + folder + "a.s", "ShowLocatedLine 11"}));
    // A line that names no place opens nothing.
    views.calls.clear();
    model.OpenListLine(0);
    // This line has parentheses too, but they hold no number, so they must not be taken for a
    // place.
    model.OpenListLine(3);
    EXPECT_TRUE(views.calls.empty());
}

TEST_F(ProjectPaneModelTest, TheListingShowsTheLineWhenItIsOpen) {
    // An open listing of the same source is enough for it to be moved along with the source.
    documents.open = {{folder + "a.lst", false, true}};
    model.SetBuildLines({"!E " + folder + "a.s(2): bad"});
    model.ShowBuildTab();
    model.OpenListLine(0);
    // The source is opened again after the listing, so it is the document opened last.
    EXPECT_EQ(views.calls, (std::vector<std::string>{"OpenDocumentFile " + folder + "a.s", "ShowLocatedLine 1",
                                                     "OpenDocumentFile " + folder + "a.lst", "ShowLocatedLine 1",
                                                     "OpenDocumentFile " + folder + "a.s", "ShowLocatedLine 1"}));
}

TEST_F(ProjectPaneModelTest, F4AndShiftF4WrapAroundTheList) {
    model.SetBuildLines(
        {"!E " + folder + "a.s(1): one", "!E " + folder + "a.s(2): two", "!E " + folder + "a.s(3): three"});
    model.ShowBuildTab();
    // The argument tells the direction, true for backwards. A step also opens the line it selects,
    // which the recorded calls show.
    model.GoToNextItem(false); // nothing selected: the first line
    EXPECT_EQ(model.ListSelection(), 0);
    model.GoToNextItem(true); // Shift+F4 on the first opens the last
    EXPECT_EQ(model.ListSelection(), 2);
    // Dropping the earlier calls leaves just those of the step from the last line to the first.
    views.calls.clear();
    model.GoToNextItem(false); // F4 on the last opens the first
    EXPECT_EQ(model.ListSelection(), 0);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"OpenDocumentFile " + folder + "a.s", "ShowLocatedLine 0"}));
    // The build tab comes back with the line last opened selected.
    model.SelectTab(ProjectPaneModel::ProjectTab);
    // The tab was left and is chosen anew, so the selection has to be remembered for the build
    // lines and not just held by the list.
    model.SelectTab(ProjectPaneModel::BuildTab);
    EXPECT_EQ(model.ListSelection(), 0);
    // On the Watch tab F4 does nothing.
    model.SelectTab(ProjectPaneModel::WatchTab);
    views.calls.clear();
    model.GoToNextItem(false);
    EXPECT_TRUE(views.calls.empty());
}

TEST_F(ProjectPaneModelTest, FindInFilesListsHitsAndTheirCount) {
    model.FindInFiles("table", false, false);
    // A search brings its own tab to the front.
    EXPECT_EQ(model.CurrentTab(), ProjectPaneModel::FindTab);
    const std::vector<std::string>& lines = model.ListLines();
    // The checks below count back from the end. With fewer than two lines, size() - 2 would wrap
    // round to a huge index, so the test has to stop here.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "b.inc(1): table: dw 1, 2");
    EXPECT_EQ(lines.back(), "1 occurence(s) have been found");
    model.OpenListLine(static_cast<int>(lines.size()) - 2);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"OpenDocumentFile " + folder + "b.inc", "ShowLocatedLine 0"}));
    // The summary line opens nothing.
    views.calls.clear();
    model.OpenListLine(static_cast<int>(lines.size()) - 1);
    EXPECT_TRUE(views.calls.empty());

    model.FindInFiles("no such text", true, true);
    EXPECT_EQ(model.ListLines().back(), "0 occurence(s) have been found");

    // The bracket is never closed, so this text cannot serve as a pattern. The user gets one
    // message, and the list still ends with its summary, at zero.
    model.FindInFiles("/[unclosed/", false, false);
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(model.ListLines().back(), "0 occurence(s) have been found");
}

TEST_F(ProjectPaneModelTest, TheImageIsOutOfDateWhenASourceIsNewer) {
    const time_t base = 1700000000;
    // The files carry the times at which SetUp wrote them, which would make the result depend on
    // chance. All four get the same time first, and each case below then changes one thing.
    for (const char* file : {"a.s", "b.inc", "fir.wyx", "a.bin"})
        SetModifiedTime(folder + file, base, 500);
    EXPECT_FALSE(model.IsImageOutOfDate()); // equal times
    SetModifiedTime(folder + "b.inc", base + 1, 500);
    EXPECT_TRUE(model.IsImageOutOfDate());
    SetModifiedTime(folder + "b.inc", base, 501); // a nanosecond counts
    EXPECT_TRUE(model.IsImageOutOfDate());
    // The time is put back so that the next case rests on the unsaved change alone.
    SetModifiedTime(folder + "b.inc", base, 500);

    documents.open = {{folder + "a.s", false, false}};
    // A source with unsaved changes makes the image out of date, though the times on disk are all
    // equal.
    documents.modified[folder + "a.s"] = true;
    EXPECT_TRUE(model.IsImageOutOfDate());
    documents.modified.clear();

    // A source that is missing has no time to compare and counts as a change.
    std::filesystem::remove(folder + "fir.wyx");
    EXPECT_TRUE(model.IsImageOutOfDate());
    test::WriteFileBytes(folder + "fir.wyx", "loop: nop\r\n");
    // The file written anew would be newer than the image, so it gets the old time. Otherwise the
    // last check would pass without the image being missing.
    SetModifiedTime(folder + "fir.wyx", base, 500);
    std::filesystem::remove(folder + "a.bin");
    EXPECT_TRUE(model.IsImageOutOfDate());
}

TEST_F(ProjectPaneModelTest, SourcesAreReadOnlyWhileDebuggingButNotListings) {
    documents.open = {
        {folder + "a.s", false, false}, {folder + "a.lst", false, true}, {"/elsewhere/x.s", false, false}};
    model.SetSourcesReadOnly(true);
    // The whole map is compared, so a call for the listing or for the file outside the project
    // would fail the test. The same holds when the sources are released.
    EXPECT_EQ(documents.readOnly, (std::map<std::string, bool>{{folder + "a.s", true}}));
    model.SetSourcesReadOnly(false);
    EXPECT_EQ(documents.readOnly, (std::map<std::string, bool>{{folder + "a.s", false}}));
}

TEST_F(ProjectPaneModelTest, AWyxWordGoesToWatch2WithItsProgram) {
    // The blanks around the word are dropped, and the file it came from supplies the program name
    // in front.
    model.AddToWatch(ProjectPaneModel::Watch2Id, " LOOP ", 0, folder + "fir.wyx");
    EXPECT_EQ(model.CurrentTab(), ProjectPaneModel::WatchTab);
    // The watch lists take the place of the list box on this tab.
    EXPECT_TRUE(model.WatchListsShown());
    EXPECT_FALSE(model.ListBoxShown());
    ASSERT_EQ(watch2.RowCount(), 2u); // the expression and "<new>"
    EXPECT_EQ(watch2.CellText(0, WatchTreeModel::ExpressionColumn), "FIR:LOOP");
    // The other list is untouched and has just its "<new>" row.
    EXPECT_EQ(watch1.RowCount(), 1u);

    // A source without a program name adds its symbol as it stands.
    model.AddToWatch(ProjectPaneModel::Watch1Id, "START", 0, folder + "a.s");
    EXPECT_EQ(watch1.CellText(0, WatchTreeModel::ExpressionColumn), "START");
}

TEST_F(ProjectPaneModelTest, SymbolsOpenTheirDefinition) {
    // The index counts in the symbol list, where 3 is FIR:LOOP. Here the line is also selected,
    // which opening a list line does not do.
    model.ChooseSymbol(3);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"OpenDocumentFile " + folder + "fir.wyx", "ShowLocatedLine 0",
                                                     "SelectLine 0"}));
    views.calls.clear();
    // The bare name is enough, since the file tells which program it belongs to.
    model.GoToSymbolDefinition("LOOP", 0, folder + "fir.wyx");
    // Calling front() on an empty vector is undefined, so the test must end here if nothing was
    // opened.
    ASSERT_FALSE(views.calls.empty());
    EXPECT_EQ(views.calls.front(), "OpenDocumentFile " + folder + "fir.wyx");
    views.calls.clear();
    model.GoToSymbolDefinition("NOWHERE", 0, folder + "a.s");
    EXPECT_TRUE(views.calls.empty());
}

TEST_F(ProjectPaneModelTest, TheTraceTabComesAndGoes) {
    model.ShowTraceTab();
    EXPECT_EQ(model.TabTitles().size(), 5u);
    EXPECT_EQ(model.CurrentTab(), ProjectPaneModel::TraceTab);
    EXPECT_TRUE(model.TraceListShown());
    int rows = 3;
    std::vector<int> chosen;
    // On the trace tab the model holds no rows itself: it asks for their number and reports the
    // row it chose.
    model.traceRowCount = [&] { return rows; };
    model.traceRowChosen = [&](int row) { chosen.push_back(row); };
    model.GoToNextItem(true);
    model.GoToNextItem(true);
    // With nothing chosen yet, even a backward step takes row 0. The next one goes back from 0 and
    // wraps to the last of the three rows.
    EXPECT_EQ(chosen, (std::vector<int>{0, 2}));
    // Ending the trace removes the tab, and since it was the current one, the pane returns to the
    // project tab.
    model.SetTraceActive(false);
    EXPECT_EQ(model.CurrentTab(), ProjectPaneModel::ProjectTab);
    EXPECT_EQ(model.TabTitles().size(), 4u);
}

// In the first case (2) belongs to the folder and is passed over, as no colon follows it. In the
// third the later table(1) is not taken either, because b.inc(3) has already named the place.
TEST(ProjectPaneModelLineLocation, PathIsTakenUpToTheLastParenthesisBeforeTheLineNumber) {
    struct Case {
        std::string text;
        // Tells whether the text starts with a kind such as !E, which must then not become part of
        // the path.
        bool withKind;
        bool ok;
        std::string path;
        // Counted from zero, so 12 gives 11 and the hex number 0x10 gives 15.
        int32_t line;
    } cases[] = {
        {"!E /p/My Project (2)/a.s(12): bad", true, true, "/p/My Project (2)/a.s", 11},
        {"!W a.s(0x10): text (x): y", true, true, "a.s", 15},
        {"b.inc(3): table(1): dw", false, true, "b.inc", 2},
        {"!I no place here", true, false, "", 0},
        {"!E (12): nothing before", true, false, "", 0},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps a result from being left over from the case before.
        ListLineLocation location;
        EXPECT_EQ(ParseListLineLocation(c.text, c.withKind, location), c.ok) << c.text;
        // After a refusal, path and line are not checked, so a caller must look at them only on
        // success.
        if (c.ok) {
            EXPECT_EQ(location.path, c.path) << c.text;
            EXPECT_EQ(location.line, c.line) << c.text;
        }
    }
}

} // namespace
} // namespace qor
