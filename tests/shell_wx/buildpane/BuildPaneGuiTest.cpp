// The build pane on a real display: its tabs, the Build tab's list filling while a build
// appends lines, the messages read again when the tab is chosen, a double-click on a message
// from a macro expansion, Shift+F4 wrapping to the last line, drops refused off the Project
// tab, the Trace page over a trace engine whose row click selects the statement's source line,
// the controls made on first need, and a picture of the pane in the test output folder.
#include "WxTestApp.h"

#include "buildsys/LineDatabase.h"
#include "debugviews/wx/TracePane.h"
#include "platform/MonotonicClock.h"
#include "platform/NoDocuments.h"
#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "shell/frame/MainFrameBuildService.h"
#include "shell/wx/buildpane/CBuildPane.h"
#include "shell/wx/editor/WxEditorControl.h"
#include "tests/debug/support/TraceRig.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/RecordingBuildPaneHost.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>

using namespace qor;

namespace {

bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class BuildPaneGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::WxAvailable())
            return;
        host.list.projectFolder = "/p/";
        frame = new wxFrame(nullptr, wxID_ANY, "Build pane");
        pane = new CBuildPane(frame, host, prompt, lines, project);
        log = std::make_unique<BuildLog>(pane, BuildListControlId, clock);
        pane->Model().AttachLog(*log);
        frame->SetClientSize(900, 260);
        frame->Show();
        test::SettleWx(100);
    }
    void TearDown() override {
        if (frame)
            frame->Destroy();
        test::SettleWx(20);
    }
    void ChooseTab(int index) {
        pane->Tabs().SetSelection(static_cast<size_t>(index));
        test::SettleWx(20);
    }
    void DoubleClick(int index) {
        wxListBox& list = pane->BuildListBox();
        list.SetSelection(index);
        wxCommandEvent event(wxEVT_LISTBOX_DCLICK, list.GetId());
        event.SetEventObject(&list);
        event.SetInt(index);
        list.GetEventHandler()->ProcessEvent(event);
    }

    test::RecordingBuildPaneHost host;
    ScriptedPrompt prompt;
    LineDatabase lines;
    qor::test::FakeFrame project;
    ManualClock clock;
    wxFrame* frame = nullptr;
    CBuildPane* pane = nullptr;
    std::unique_ptr<BuildLog> log;
};

TEST_F(BuildPaneGui, ShowsTheTabsAndTheBuildLinesAsTheyComeAndOpensMessages) {
    QOR_REQUIRE_WX();
    wxNotebook& tabs = pane->Tabs();
    std::vector<std::string> titles;
    for (size_t i = 0; i < tabs.GetPageCount(); ++i)
        titles.push_back(FromWx(tabs.GetPageText(i)));
    EXPECT_EQ(titles, (std::vector<std::string>{"Project", "Build", "Watch", "Call Stack", "Find in Files", "Info"}));
    EXPECT_EQ(pane->Model().Tab(), BuildPaneTab::Project);

    // The build appends on this thread: each line is in the list before any event runs.
    wxListBox& list = pane->BuildListBox();
    log->Clear();
    const std::vector<std::string> lines = {"Assembling a.s", "!E /p/a.s(12): text Expanded from M1 in /p/m.inc(7)",
                                            "!W /p/b.s(3): odd"};
    for (size_t i = 0; i < lines.size(); ++i) {
        log->AppendBuildLine(lines[i]);
        ASSERT_EQ(list.GetCount(), i + 1);
    }
    EXPECT_EQ(FromWx(list.GetString(0)).rfind("Assembling a.s (", 0), 0u);
    EXPECT_EQ(FromWx(list.GetString(1)), lines[1]);

    // Choosing the Build tab reads the messages again: the open document gets its annotation.
    host.list.documents = {"/p/a.s"};
    ChooseTab(1);
    EXPECT_EQ(pane->Model().Tab(), BuildPaneTab::Build);
    EXPECT_TRUE(Has(host.list.calls, "annotate /p/a.s 12 E !E a.s(12): text Expanded from M1 in /p/m.inc(7)"))
        << ::testing::PrintToString(host.list.calls);
    EXPECT_EQ(list.GetSelection(), wxNOT_FOUND);

    // A message from a macro opens the macro's file at its line.
    host.list.calls.clear();
    DoubleClick(1);
    EXPECT_EQ(host.list.calls, (std::vector<std::string>{"open /p/m.inc", "show line 6"}));

    // Shift+F4 on the first line wraps to the last one, and opens it.
    host.list.calls.clear();
    list.SetSelection(0);
    pane->Model().GotoNextListEntry(true);
    EXPECT_EQ(list.GetSelection(), 2);
    EXPECT_EQ(host.list.calls, (std::vector<std::string>{"open /p/b.s", "show line 2"}));

    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "BuildPane.png", error)) << error;
}

TEST_F(BuildPaneGui, DropsAreAcceptedOnlyOnTheProjectTab) {
    QOR_REQUIRE_WX();
    project.projectFolder = "/p/";
    project.projectOpen = true;
    auto drop = [this] {
        // The event owns the array and deletes it.
        auto* files = new wxString[1]{"/p/notes.txt"};
        wxDropFilesEvent event(wxEVT_DROP_FILES, 1, files);
        event.SetEventObject(pane);
        pane->GetEventHandler()->ProcessEvent(event);
    };
    // A project's tree brings the Project tab to the front again, where drops are taken.
    pane->Model().ShowProjectTab();
    ChooseTab(4);
    drop();
    EXPECT_TRUE(prompt.Messages().empty());
    ChooseTab(0);
    drop();
    ASSERT_EQ(prompt.Messages().size(), 1u);
    EXPECT_EQ(prompt.Messages()[0].caption, "Dropped Files into Project");
}

TEST_F(BuildPaneGui, TheTraceTabComesAndGoes) {
    QOR_REQUIRE_WX();
    pane->Model().ShowTraceTab();
    ASSERT_EQ(pane->Tabs().GetPageCount(), 7u);
    EXPECT_EQ(FromWx(pane->Tabs().GetPageText(6)), "Trace");
    EXPECT_EQ(pane->Tabs().GetSelection(), 6);
    pane->ShowTraceTabPage(false);
    EXPECT_EQ(pane->Tabs().GetPageCount(), 6u);
    pane->Model().ShowInfoTab();
    EXPECT_EQ(pane->Tabs().GetSelection(), 5);
}

TEST_F(BuildPaneGui, TheTracePageListsTheEngineAndARowClickSelectsItsSourceLine) {
    QOR_REQUIRE_WX();
    const std::string folder = test::ScratchFolder();
    {
        // LF line ends: the selection must still end with the line's last character.
        std::ofstream source(folder + "main.c", std::ios::binary);
        source << "    TRACE(\"v=%d\", v);\n    TRACE(\"w=%u\", w);\n";
    }
    test::CTraceRig rig;
    TraceProgram program = rig.trace.Program();
    program.projectFolder = folder;
    rig.trace.SetProgram(program);
    ASSERT_TRUE(rig.Load({{"v", "C", 1, "v=%d"}, {"w", "C", 1, "w=%u"}}));
    for (uint8_t byte : {0x00, 0x05, 0x01, 0x07})
        rig.trace.PutByte(byte, 1500);
    WxEditorControl editor;
    ASSERT_TRUE(editor.Create(frame, wxID_ANY, wxDefaultPosition, wxSize(10, 10)));
    editor.Init();
    ASSERT_TRUE(editor.LoadFile(folder + "main.c"));
    host.editor = &editor;

    EXPECT_EQ(pane->Trace(), nullptr);
    pane->AttachTrace(&rig.trace);
    pane->Model().ShowTraceTab();
    test::SettleWx(50);
    ASSERT_NE(pane->Trace(), nullptr);
    TraceListView& list = pane->Trace()->List();
    EXPECT_TRUE(list.Drain());
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(FromWx(list.GetItemText(1, 3)), "w=7");

    host.list.calls.clear();
    wxListEvent click(wxEVT_LIST_ITEM_SELECTED, list.GetId());
    click.m_itemIndex = 1;
    click.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(host.list.calls, (std::vector<std::string>{"open " + folder + "main.c"}));
    EXPECT_EQ(editor.GetSelectedText(), "    TRACE(\"w=%u\", w);");
    // The filter menu names the statement of the selected row.
    EXPECT_EQ(list.SelectedStatement(), -1);
    list.SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(list.SelectedStatement(), 1);

    pane->AttachTrace(nullptr);
    EXPECT_EQ(pane->Trace(), nullptr);
    frame->Destroy();
    frame = nullptr;
    test::SettleWx(50);
}

// Notes the last line the build list shows each time the build reports its progress.
class ListWatchingPrompt : public ScriptedPrompt {
public:
    void SetStatusText(std::string_view text) override {
        ScriptedPrompt::SetStatusText(text);
        if (list && list->GetCount() > 0)
            seen.push_back(std::string(text) + " | " + FromWx(list->GetString(list->GetCount() - 1)));
    }
    wxListBox* list = nullptr;
    std::vector<std::string> seen;
};

TEST(BuildPaneGuiBuild, ABuildShowsItsLinesWhileItRuns) {
    QOR_REQUIRE_WX();
    const std::string folder = test::ScratchFolder("build-pane-build");
    std::filesystem::create_directories(folder + "build");
    test::WriteFileBytes(folder + "main.s", "\tBADOP\r\n");
    ProjectModel model;
    model.SetProjectFile(folder + "radio.dcp");
    model.SetProjectName("radio");
    model.SetCurrentConfigName("Debug");
    model.SetTargetDir(folder + "build/");
    model.Configuration().HexFile = folder + "build/radio.hex";
    model.Configuration().TargetProfileText = "QORB620";
    ParseTargetProfile(model.Configuration().Profile, "QORB620");
    model.AddFileToProject(folder + "main.s", false, 0);
    model.State().ProjectOpen = true;

    ListWatchingPrompt prompt;
    test::RecordingBuildPaneHost host;
    host.list.projectFolder = folder;
    LineDatabase lines;
    qor::test::FakeFrame project;
    NoDocuments documents;
    MainFrameBuildService build(prompt, model, "/nonexistent/", "/nonexistent/include/");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Build pane");
    auto* pane = new CBuildPane(frame, host, prompt, lines, project);
    build.Attach(documents, {}, &pane->Model(), pane);
    frame->SetClientSize(900, 260);
    frame->Show();
    test::SettleWx(50);
    prompt.list = &pane->BuildListBox();

    // What the Build Only command runs.
    EXPECT_FALSE(build.BuildProject(false));
    // The compile line was in the list when the build said it was compiling.
    EXPECT_TRUE(std::any_of(prompt.seen.begin(), prompt.seen.end(), [](const std::string& seen) {
        return seen.starts_with("Compiling main.s | Compiling main.s (");
    })) << ::testing::PrintToString(prompt.seen);
    // At the end the Build tab shows the whole log, the error included.
    EXPECT_EQ(pane->Model().Tab(), BuildPaneTab::Build);
    EXPECT_EQ(pane->Tabs().GetSelection(), 1);
    const wxListBox& list = pane->BuildListBox();
    ASSERT_GE(list.GetCount(), 3u);
    std::string shown;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        shown += FromWx(list.GetString(i)) + "\n";
    // The project has no runtime libraries either: those errors come first.
    EXPECT_NE(shown.find("main.s(1): BADOP"), std::string::npos) << shown;
    EXPECT_EQ(FromWx(list.GetString(list.GetCount() - 1)).rfind("Build completed 3 Error(s) 0 Warning(s)", 0), 0u)
        << shown;
    prompt.list = nullptr;
    frame->Destroy();
    test::SettleWx(20);
}

// The pane makes its controls only when first needed: until then it holds no window, and what it
// was handed before (a trace engine, calls waiting for the controls) reaches them when they come.
TEST(BuildPaneGuiOnDemand, ControlsComeAtFirstNeedWithWhatWasHandedBefore) {
    QOR_REQUIRE_WX();
    test::RecordingBuildPaneHost host;
    ScriptedPrompt prompt;
    LineDatabase lines;
    qor::test::FakeFrame project;
    test::CTraceRig rig;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Build pane");
    auto* pane = new CBuildPane(frame, host, prompt, lines, project);
    frame->SetClientSize(900, 260);
    frame->Show();
    test::SettleWx(20);
    EXPECT_TRUE(pane->GetChildren().empty());

    std::vector<std::string> ran;
    pane->WhenMade([&] { ran.push_back("first " + std::to_string(pane->Tabs().GetPageCount())); });
    pane->WhenMade([&] { ran.push_back("second"); });
    pane->AttachTrace(&rig.trace);
    EXPECT_EQ(pane->Trace(), nullptr);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(pane->GetChildren().empty());

    // Any call that shows or fills a control makes them all: here the build log's list.
    ASSERT_NE(pane->FindList(BuildListControlId), nullptr);
    EXPECT_FALSE(pane->GetChildren().empty());
    EXPECT_EQ(ran, (std::vector<std::string>{"first 6", "second"}));
    ASSERT_NE(pane->Trace(), nullptr);
    pane->Model().ShowTraceTab();
    EXPECT_EQ(FromWx(pane->Tabs().GetPageText(static_cast<size_t>(pane->Tabs().GetSelection()))), "Trace");
    // The controls were laid out over the pane's whole width.
    test::SettleWx(20);
    EXPECT_GT(pane->Tabs().GetSize().GetWidth(), 800);

    // Made once: a later call runs at once and nothing is made again.
    const size_t children = pane->GetChildren().size();
    pane->WhenMade([&] { ran.push_back("later"); });
    pane->MakeControls();
    EXPECT_EQ(ran.back(), "later");
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(pane->GetChildren().size(), children);
    pane->AttachTrace(nullptr);
    frame->Destroy();
    test::SettleWx(20);
}

} // namespace
