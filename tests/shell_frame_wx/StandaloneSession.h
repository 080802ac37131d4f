// A stand-alone program debugged without a project, in the running program against the simulated
// chip (kyvsim behind COM1): the program, its build and start from its editor (F7), and what the
// tests of such a session read from the windows.
#pragma once
#include "QorlanInProcess.h"

#include "debugviews/DebugBarModel.h"
#include "debugviews/DebugBarWyxCores.h"
#include "platform/wx/WxControlFactory.h"
#include "shell/documents/QorDoc.h"
#include "shell/frame/FrameCommands.h"
#include "tests/support/TestFiles.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/textctrl.h>

namespace qor::test {

// Lines 1-4 of the program (0-based) hold the words at 0x400-0x402.
inline const char* const Program = "\tORG 0x400\r\n"
                                   "start\tclrw r1\r\n"
                                   "loop\tincw r1\r\n"
                                   "\tsjmp loop\r\n";

// The 0-based line of the active editor that carries the marker, or -1.
inline int MarkedLine(QorlanInProcess& qorlan, int marker) {
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    if (!editor)
        return -1;
    for (int line = 0; line < editor->GetLineCount(); ++line)
        if ((static_cast<unsigned>(editor->MarkerGet(line)) >> marker) & 1u)
            return line;
    return -1;
}

inline bool Shows(QorlanInProcess& qorlan, const std::string& line) {
    const std::vector<std::string> shown = qorlan.Frame().DescribeForReport();
    return std::find(shown.begin(), shown.end(), line) != shown.end();
}

inline wxTextCtrl* Field(QorlanInProcess& qorlan, int id) {
    return dynamic_cast<wxTextCtrl*>(qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(id)));
}

inline constexpr uint32_t BuildAndStartTarget = 32775;

// The debug bar's field of the Wyx core's IP (its lists and load button go by the bar's own
// names: DebugBarWyxCores::CoreCombo, ProgramCombo and DebugBarCommandId::WyxLoad).
inline constexpr int WyxIpField = 10318;

inline bool SessionHalted(QorlanInProcess& qorlan) {
    wxTextCtrl* ip = Field(qorlan, 10102);
    return ip && ip->IsShownOnScreen() && qorlan.MenuEnabled(FrameCommandId::StepOver);
}

// The program built and debugged from its editor (F7): its home, the simulated chip behind COM1
// and the session halted at the program's start. Skips without a display.
class StandaloneSession : public ::testing::Test {
protected:
    // `home` names the program's home folder.
    explicit StandaloneSession(const char* home = "standalone") : qorlan(home) {}

    QorlanInProcess qorlan;
    KyvSimProcess sim;

    void StartSession(const char* program = Program) {
        const std::string source = qorlan.Home() + "blink.src";
        WriteFileBytes(source, program);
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

} // namespace qor::test
