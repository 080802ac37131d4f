// The build pane's Call Stack tab on a real display over a session on the simulated chip: a
// halt in a called C function, the tab chosen, both frames listed, a click on the caller's row
// switching the chip to that frame, and a picture of the tab in the test output folder.
#include "WxTestApp.h"

#include "debug/session/KyvSourceRunControl.h"
#include "platform/wx/WxScreenshot.h"
#include "platform/wx/WxText.h"
#include "shell/frame/FrameCallStack.h"
#include "shell/wx/buildpane/CBuildPane.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/RecordingBuildPaneHost.h"
#include "tests/shell_session/SessionRig.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>

using namespace qor;

namespace {

// The build pane in a frame of its own, with the doubles it is made over.
struct PaneWindow {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Call stack");
    test::RecordingBuildPaneHost host;
    ScriptedPrompt prompt;
    LineDatabase lines;
    qor::test::FakeFrame project;
    CBuildPane* pane = new CBuildPane(frame, host, prompt, lines, project);
};

std::vector<std::string> RowTexts(wxListCtrl& list, long row) {
    std::vector<std::string> cells;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        cells.push_back(FromWx(list.GetItemText(row, column)));
    return cells;
}

TEST(CallStackGui, TheCallStackTabListsTheFramesOfAHaltInACalledFunction) {
    QOR_REQUIRE_WX();
    test::SessionRig rig(true);
    ASSERT_TRUE(rig.ok);
    test::MakeCFunctions(rig.folder);

    PaneWindow window;
    wxFrame* frame = window.frame;
    CBuildPane* pane = window.pane;
    FrameCallStackParts parts(*rig.session, rig.shell, window.prompt);
    parts.openDocument = [&rig](const std::string& path) {
        rig.view.path = path;
        return true;
    };
    FrameCallStack stack(std::move(parts));
    pane->unwindCallStack = [&stack] { stack.Unwind(); };
    pane->callStackRows = [&stack] { return stack.FillList(); };
    pane->callStackRowChosen = [&stack](size_t row) { return stack.SelectRow(row); };
    pane->ShowProjectName("app");
    frame->SetClientSize(900, 260);
    frame->Show();
    test::SettleWx(100);

    ASSERT_TRUE(rig.session->StartSession()) << ::testing::PrintToString(rig.Messages());
    ASSERT_TRUE(rig.PushCFrames());
    ASSERT_TRUE(rig.session->SourceRun()->KyvRunToAddress(0x410, false));
    pane->Tabs().SetSelection(3);
    test::SettleWx(50);
    wxListCtrl& list = pane->CallStackList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(RowTexts(list, 0), (std::vector<std::string>{"X:1F00", "00410", "src\\scale.s(5)", "lib_scale()"}));
    EXPECT_EQ(RowTexts(list, 1), (std::vector<std::string>{"X:1F10", "00405", "src\\main.s(9)", "main()"}));

    // A click on the caller's row: the list's selection event switches the chip to that frame.
    wxListEvent click(wxEVT_LIST_ITEM_SELECTED, list.GetId());
    click.SetEventObject(&list);
    click.m_itemIndex = 1;
    list.GetEventHandler()->ProcessEvent(click);
    list.SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EXPECT_EQ(rig.Ip(), 0x405u);
    EXPECT_EQ(rig.view.path, rig.folder + "src/main.s");
    test::SettleWx(200);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "call-stack.png", error)) << error;

    rig.session->StopSession();
    frame->Destroy();
    test::SettleWx(50);
}

TEST(CallStackGui, ARowThatCannotBeChosenLosesItsHighlight) {
    QOR_REQUIRE_WX();
    PaneWindow window;
    wxFrame* frame = window.frame;
    CBuildPane* pane = window.pane;
    pane->callStackRows = [] {
        return std::vector<CallStackRow>{{"X:1F00", "00410", "src\\scale.s(5)", "lib_scale()"},
                                         {"X:1F10", "00405", "", "main()"}};
    };
    std::vector<size_t> asked;
    pane->callStackRowChosen = [&asked](size_t row) {
        asked.push_back(row);
        return row == 0;
    };
    frame->Show();
    pane->Tabs().SetSelection(3);
    pane->FillCallStackList();
    test::SettleWx(50);
    wxListCtrl& list = pane->CallStackList();
    ASSERT_EQ(list.GetItemCount(), 2);

    // The user's click highlights the row, then the list reports it.
    for (long row : {0L, 1L}) {
        list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxListEvent click(wxEVT_LIST_ITEM_SELECTED, list.GetId());
        click.SetEventObject(&list);
        click.m_itemIndex = row;
        list.GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_NE(std::find(asked.begin(), asked.end(), 1u), asked.end());
    EXPECT_EQ(list.GetItemState(1, wxLIST_STATE_SELECTED), 0);
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace
