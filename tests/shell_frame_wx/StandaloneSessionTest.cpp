// A stand-alone program debugged without a project, in the running program against the simulated
// chip (kyvsim behind COM1): F7 in the program's editor assembles it and starts the session; the
// core halts at the program's start, the execution line is marked there, and the debug bar's
// Kyv fields hold the registers, open for editing. Closing the program's listing asks once.
#include "QorlanInProcess.h"
#include "SessionEnd.h"

#include "platform/wx/WxControlFactory.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/EditorControl.h"
#include "shell/FrameCommands.h"
#include "shell/QorDoc.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <wx/aui/auibook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace qor {
namespace {

// Lines 1-4 of the program (0-based) hold the words at 0x400-0x402.
const char* const Program = "\tORG 0x400\r\n"
                            "start\tclrw r1\r\n"
                            "loop\tincw r1\r\n"
                            "\tsjmp loop\r\n";

// The 0-based line of the active editor that carries the marker, or -1.
int MarkedLine(test::QorlanInProcess& qorlan, int marker) {
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    if (!editor)
        return -1;
    for (int line = 0; line < editor->GetLineCount(); ++line)
        if ((static_cast<unsigned>(editor->MarkerGet(line)) >> marker) & 1u)
            return line;
    return -1;
}

bool Shows(test::QorlanInProcess& qorlan, const std::string& line) {
    const std::vector<std::string> shown = qorlan.Frame().DescribeForReport();
    return std::find(shown.begin(), shown.end(), line) != shown.end();
}

wxTextCtrl* Field(test::QorlanInProcess& qorlan, int id) {
    return dynamic_cast<wxTextCtrl*>(qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(id)));
}

constexpr uint32_t BuildAndStartTarget = 32775;

bool SessionHalted(test::QorlanInProcess& qorlan) {
    wxTextCtrl* ip = Field(qorlan, 10102);
    return ip && ip->IsShownOnScreen() && qorlan.MenuEnabled(FrameCommandId::StepOver);
}

// The program built and debugged from its editor (F7): its home, the simulated chip behind COM1
// and the session halted at the program's start. Skips without a display.
class StandaloneSession : public ::testing::Test {
protected:
    test::QorlanInProcess qorlan{"standalone"};
    test::KyvSimProcess sim;

    void StartSession() {
        const std::string source = qorlan.Home() + "blink.src";
        test::WriteFileBytes(source, Program);
        std::string error;
        ASSERT_TRUE(sim.Start({"--chip", "QORC231", "--board", "usb3"}, error)) << error;
        sim.UseAsComPort(1);
        std::string why;
        if (!qorlan.Start({source}, why))
            GTEST_SKIP() << why;
        ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs() == std::vector<std::string>{"blink.src"}; }));

        // Build & Start Target in the program's editor: assembled, loaded and halted at its start.
        ASSERT_TRUE(qorlan.WaitUntil(
            [&] { return qorlan.ActiveDocument() && qorlan.ActiveDocument()->Title() == "blink.src"; }));
        qorlan.Frame().Raise();
        qorlan.ActiveEditor()->SetFocus();
        ASSERT_TRUE(qorlan.WaitUntil([&] { return wxWindow::FindFocus() == qorlan.ActiveEditor(); }));
        qorlan.Dialogs().ClearSeen();
        // The simulated board carries external memories that the default target does not
        // describe; the session asks whether to go on, and the user goes on.
        qorlan.Dialogs().Answer("Continue debugging anyway?", wxID_YES);
        qorlan.Command(BuildAndStartTarget);
        ASSERT_TRUE(
            qorlan.WaitUntil([&] { return SessionHalted(qorlan) && Field(qorlan, 10102)->GetValue().EndsWith("0400"); },
                             std::chrono::seconds(60)))
            << Field(qorlan, 10102)->GetValue() << " " << qorlan.MenuEnabled(FrameCommandId::StepOver) << "\n"
            << qorlan.Shown();
    }
};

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
