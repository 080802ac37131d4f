// A stand-alone program debugged without a project, in the running program against the simulated
// chip (kyvsim behind COM1): F7 in the program's editor assembles it and starts the session; the
// core halts at the program's start, the execution line is marked there, and the debug bar's
// Kyv fields hold the registers, open for editing.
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
#include <wx/textctrl.h>

namespace qor {
namespace {

// Lines 1-4 of the program (0-based) hold the words at 0x400-0x402.
const char* const Program = "\tORG 0x400\r\n"
                            "start\tclrw r1\r\n"
                            "loop\tincw r1\r\n"
                            "\tsjmp loop\r\n";

// The 0-based line of the active editor that carries the execution marker, or -1.
int MarkedLine(test::QorlanInProcess& qorlan) {
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    if (!editor)
        return -1;
    for (int line = 0; line < editor->GetLineCount(); ++line)
        if ((static_cast<unsigned>(editor->MarkerGet(line)) >> EditorMarker::ExecutionLine) & 1u)
            return line;
    return -1;
}

wxTextCtrl* Field(test::QorlanInProcess& qorlan, int id) {
    return dynamic_cast<wxTextCtrl*>(qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(id)));
}

constexpr uint32_t BuildAndStartTarget = 32775;

bool SessionHalted(test::QorlanInProcess& qorlan) {
    wxTextCtrl* ip = Field(qorlan, 10102);
    return ip && ip->IsShownOnScreen() && qorlan.MenuEnabled(FrameCommandId::StepOver);
}

TEST(QorlanStandaloneSession, BuildAndStartDebugsTheProgramWithItsLineMarked) {
    test::QorlanInProcess qorlan("standalone");
    const std::string work = qorlan.Home();
    const std::string source = work + "blink.src";
    test::WriteFileBytes(source, Program);
    test::KyvSimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--chip", "QORC231", "--board", "usb3"}, error)) << error;
    sim.UseAsComPort(1);
    std::string why;
    if (!qorlan.Start({source}, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs() == std::vector<std::string>{"blink.src"}; }));

    // Build & Start Target in the program's editor: assembled, loaded and halted at its start.
    ASSERT_TRUE(
        qorlan.WaitUntil([&] { return qorlan.ActiveDocument() && qorlan.ActiveDocument()->Title() == "blink.src"; }));
    qorlan.Frame().Raise();
    qorlan.ActiveEditor()->SetFocus();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return wxWindow::FindFocus() == qorlan.ActiveEditor(); }));
    qorlan.Dialogs().ClearSeen();
    // The simulated board carries external memories that the default target does not describe;
    // the session asks whether to go on, and the user goes on.
    qorlan.Dialogs().Answer("Continue debugging anyway?", wxID_YES);
    qorlan.Command(BuildAndStartTarget);
    ASSERT_TRUE(
        qorlan.WaitUntil([&] { return SessionHalted(qorlan) && Field(qorlan, 10102)->GetValue().EndsWith("0400"); },
                         std::chrono::seconds(60)))
        << Field(qorlan, 10102)->GetValue() << " " << qorlan.MenuEnabled(FrameCommandId::StepOver) << "\n"
        << qorlan.Shown();
    qorlan.Settle();
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
    EXPECT_TRUE(Field(qorlan, 10103)->IsEnabled());
    EXPECT_TRUE(qorlan.WaitUntil([&] { return MarkedLine(qorlan) >= 0; })) << qorlan.Shown();
    {
        std::string picture;
        EXPECT_TRUE(SaveWindowScreenshot(&qorlan.Frame(), test::ScratchRoot() + "standalone-1-started.png", picture))
            << picture;
    }

    test::EndSessionAndClose(qorlan, sim);
}

} // namespace
} // namespace qor
