// A stand-alone program debugged without a project, in the running program against the simulated
// chip (kyvsim behind COM1): F7 in the program's editor assembles it and starts the session; the
// core halts at the program's start, the execution line is marked there, and the debug bar's
// Kyv fields hold the registers, open for editing. Closing the program's listing asks once. A
// program with trace statements shows the output pane's Trace tab; with its "ON" box checked,
// Go and Pause bring the records the program wrote into the trace list, without a message.
#include "StandaloneSession.h"
#include "SessionEnd.h"

#include "debugviews/DebugBarModel.h"
#include "debugviews/wx/CWatchN.h"
#include "debugviews/wx/TraceListView.h"
#include "platform/wx/WxControlFactory.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/documents/QorDoc.h"
#include "shell/editor/EditorControl.h"
#include "shell/frame/FrameCommands.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace qor {
namespace {

using test::Field;
using test::MarkedLine;
using test::SessionHalted;
using test::Shows;
using test::StandaloneSession;

// The same start with a TRACEGEN and a trace statement in its loop: the FIFO lies behind the code.
const char* const TracedProgram = "\tORG 0x400\r\n"
                                  "\tTRACEGEN\r\n"
                                  "start\tclrw r1\r\n"
                                  "loop\tincw r1\r\n"
                                  "\tTRACE \"r1=%u\", r1\r\n"
                                  "\tsjmp loop\r\n";

TEST_F(StandaloneSession, BuildAndStartDebugsTheProgramWithItsLineMarked) {
    StartSession();
    if (IsSkipped() || HasFatalFailure())
        return;
    qorlan.Settle();
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
    EXPECT_TRUE(Field(qorlan, 10103)->IsEnabled());
    // The listing in front marks the line where the core stands with the listing's own marker,
    // from the first stop on (as after every step).
    ASSERT_EQ(qorlan.ActiveDocument()->Title(), "blink.lst");
    EXPECT_TRUE(qorlan.WaitUntil([&] { return MarkedLine(qorlan, EditorMarker::ListingExecutionLine) >= 0; }))
        << qorlan.Shown();
    EXPECT_EQ(MarkedLine(qorlan, EditorMarker::ExecutionLine), -1);
    if (const int marked = MarkedLine(qorlan, EditorMarker::ListingExecutionLine); marked >= 0) {
        EXPECT_NE(qorlan.ActiveEditor()->GetLine(marked).Find("start"), wxNOT_FOUND)
            << qorlan.ActiveEditor()->GetLine(marked);
    }
    // Without a project the program reports in the output pane; the project's pane stays hidden.
    EXPECT_TRUE(Shows(qorlan, "pane output")) << qorlan.Shown();
    EXPECT_FALSE(Shows(qorlan, "pane build")) << qorlan.Shown();
    {
        std::string picture;
        EXPECT_TRUE(SaveWindowScreenshot(&qorlan.Frame(), test::ScratchRoot() + "standalone-1-started.png", picture))
            << picture;
    }

    test::EndSessionAndClose(qorlan, sim);
}

// The output pane of assembler programs, found among the frame's windows.
CWatchN* OutputPane(wxWindow* window) {
    if (auto* pane = dynamic_cast<CWatchN*>(window))
        return pane;
    for (wxWindow* child : window->GetChildren())
        if (CWatchN* found = OutputPane(child))
            return found;
    return nullptr;
}

TEST_F(StandaloneSession, TraceRecordsOfTheRunningProgramReachTheOutputPanesTraceList) {
    StartSession(TracedProgram);
    if (IsSkipped() || HasFatalFailure())
        return;
    qorlan.Settle();
    CWatchN* output = OutputPane(&qorlan.Frame());
    ASSERT_NE(output, nullptr);
    // The driver was loaded behind the program: the pane carries its Trace tab.
    const std::vector<std::string> tabs = output->Model().TabTitles();
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Trace"), tabs.end()) << ::testing::PrintToString(tabs);
    auto* on = dynamic_cast<wxCheckBox*>(output->FindWindow(WxControlFactory::WxIdOf(CWatchN::TraceOnId)));
    ASSERT_NE(on, nullptr);
    ASSERT_TRUE(qorlan.WaitUntil([&] {
        on->UpdateWindowUI();
        return on->IsEnabled();
    }));
    on->SetValue(true);
    wxCommandEvent checked(wxEVT_CHECKBOX, on->GetId());
    checked.SetEventObject(on);
    checked.SetInt(1);
    on->GetEventHandler()->ProcessEvent(checked);

    qorlan.Dialogs().ClearSeen();
    // The program has no breakpoint: it runs until it is paused.
    qorlan.Dialogs().Answer("No Breakpoint. Continue?", wxID_YES);
    qorlan.Command(FrameCommandId::Go);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return !qorlan.MenuEnabled(FrameCommandId::StepOver); })) << qorlan.Shown();
    qorlan.WaitUntil([] { return false; }, std::chrono::milliseconds(500));
    qorlan.Command(DebugBarCommandId::KyvPause);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return SessionHalted(qorlan); }, std::chrono::seconds(20))) << qorlan.Shown();
    // The stop was asked for: nothing to tell.
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
    TraceListView* list = output->TraceView();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return list->GetItemCount() >= 2; })) << qorlan.Shown();
    // Each record is the value of R1 as the loop counted it, one more each time.
    const long first = std::stol(list->GetItemText(0, 4).ToStdString());
    for (long row = 0; row < list->GetItemCount() && row < 20; ++row) {
        EXPECT_EQ(list->GetItemText(row, 2), "R1") << row;
        EXPECT_EQ(list->GetItemText(row, 4), wxString::Format("%ld", first + row)) << row;
        EXPECT_EQ(list->GetItemText(row, 3), wxString::Format("r1=%ld", first + row)) << row;
    }
    test::EndSessionAndClose(qorlan, sim);
}

// Clicks the close button on the tab of the active document with the pointer, as the user does;
// false when the button is not found.
bool ClickCloseOfActiveTab(test::QorlanInProcess& qorlan) {
    wxWindow* page = qorlan.ActiveEditor();
    while (page && !dynamic_cast<wxAuiNotebook*>(page->GetParent()))
        page = page->GetParent();
    auto* notebook = page ? dynamic_cast<wxAuiNotebook*>(page->GetParent()) : nullptr;
    wxAuiTabCtrl* tabs = nullptr;
    int index = -1;
    if (!notebook || !notebook->FindTab(page, &tabs, &index))
        return false;
    const wxRect rect = tabs->GetPage(static_cast<size_t>(index)).rect;
    const int y = rect.y + rect.height / 2;
    for (int x = rect.GetRight(); x >= rect.x; --x) {
        wxAuiTabContainerButton* button = nullptr;
        if (tabs->ButtonHitTest(x, y, &button) && button->id == wxAUI_BUTTON_CLOSE) {
            const wxPoint at = tabs->ClientToScreen(button->rect.GetPosition() + button->rect.GetSize() / 2);
            wxUIActionSimulator pointer;
            pointer.MouseMove(at);
            qorlan.Settle();
            pointer.MouseClick();
            return true;
        }
    }
    return false;
}

// Closing the program's listing during its session asks once whether to close it anyway; Yes
// ends the session and closes the tab.
TEST_F(StandaloneSession, ClosingTheListingTabAsksOnce) {
    StartSession();
    if (IsSkipped() || HasFatalFailure())
        return;
    qorlan.Settle();
    ASSERT_EQ(qorlan.ActiveDocument()->Title(), "blink.lst");
    qorlan.Dialogs().ClearSeen();
    qorlan.Dialogs().AnswerShown("No debug possible if this file is closed", wxID_YES);
    ASSERT_TRUE(ClickCloseOfActiveTab(qorlan));
    EXPECT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs() == std::vector<std::string>{"blink.src"}; }))
        << qorlan.Shown();
    qorlan.Settle();
    const std::vector<std::string>& seen = qorlan.Dialogs().Seen();
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const std::string& box) { return box.find("No debug possible") != std::string::npos; }),
              1)
        << ::testing::PrintToString(seen);
    EXPECT_FALSE(qorlan.MenuEnabled(FrameCommandId::StepOver));
    qorlan.Close(true);
    EXPECT_EQ(sim.Stop(), 0);
}

} // namespace
} // namespace qor
