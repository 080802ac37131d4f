// The debug bar's buttons and commands in the running program, against the simulated chip
// (kyvsim, a QORC231 with its Wyx cores, behind COM1), each pressed as the user presses it and
// judged by what it did: the registers bar shows its right column whole at its default width; two
// steps mark in red only the register the second step changed; Kyv Reset (the bar's button) with
// "Reload Kyv program? Yes" puts the execution mark on the program's first line again; Go and the
// bar's halt button run and stop the Kyv. Screenshots of the bar go to the scratch folder.
#include "SessionEnd.h"
#include "StandaloneSession.h"

#include "platform/wx/WxScreenshot.h"
#include "shell/EditorControl.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/button.h>

namespace qor {
namespace {

using test::Field;
using test::MarkedLine;

constexpr int KyvResetButton = 10136, KyvHaltButton = 10160;
constexpr int R1Field = 10104, SpField = 10123;

class DebugBarTour : public test::StandaloneSession {
protected:
    DebugBarTour() : StandaloneSession("debugbar-tour") {}

    wxWindow* Control(int id) { return qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(id)); }

    // A click on one of the bar's buttons: the event its click sends.
    void Click(int id) {
        auto* button = dynamic_cast<wxButton*>(Control(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->IsEnabled()) << id;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    void Picture(const std::string& name) {
        qorlan.Settle();
        std::string error;
        EXPECT_TRUE(SaveWindowScreenshot(&qorlan.Frame(), test::ScratchRoot() + "debugbar-" + name + ".png", error))
            << error;
    }

    bool Red(int id) { return Control(id) && Control(id)->GetForegroundColour() == *wxRED; }

    std::string Ip() { return Field(qorlan, 10102)->GetValue().ToStdString(); }
};

TEST_F(DebugBarTour, ButtonsAndCommandsActOnTheTarget) {
    StartSession();
    if (IsSkipped() || HasFatalFailure())
        return;
    qorlan.Settle();

    // The right column (SP, DP0, DP1, XSP, BP) lies inside the pane at its default width.
    wxWindow* bar = qorlan.Frame().FindWindow("Debug");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return Control(10127) && Control(10127)->IsShownOnScreen(); }));
    qorlan.Settle();
    for (int id : {10123, 10124, 10125, 10126, 10127}) {
        const wxRect field = Control(id)->GetRect();
        EXPECT_LE(field.GetRight(), bar->GetClientSize().x)
            << id << " cut off at the bar's width " << bar->GetClientSize().x;
    }
    Picture("1-started");

    // Two steps: clrw r1 leaves R1 at 0, incw r1 makes it 1; only R1 turns red, and stays red
    // however often the stop is drawn.
    qorlan.Command(FrameCommandId::StepOver);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return Ip().ends_with("0401"); })) << Ip();
    qorlan.Command(FrameCommandId::StepOver);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return Ip().ends_with("0402"); })) << Ip();
    qorlan.Settle();
    EXPECT_EQ(Field(qorlan, R1Field)->GetValue(), "0001");
    EXPECT_TRUE(Red(R1Field));
    EXPECT_FALSE(Red(SpField));
    EXPECT_FALSE(Red(10105)) << "R2 did not change";
    Picture("2-stepped");

    // Kyv Reset on the bar, and the program loaded again: the mark is on its first line again.
    qorlan.Dialogs().Answer("Reload Kyv program?", wxID_YES);
    Click(KyvResetButton);
    EXPECT_TRUE(qorlan.WaitUntil([&] { return Ip().ends_with("0400"); }, std::chrono::seconds(30))) << Ip();
    EXPECT_TRUE(qorlan.WaitUntil([&] {
        const int line = MarkedLine(qorlan, EditorMarker::ListingExecutionLine);
        return line >= 0 && qorlan.ActiveEditor()->GetLine(line).Find("start") != wxNOT_FOUND;
    })) << qorlan.Shown();

    // Go, then the bar's halt button: the Kyv runs and stops in its loop.
    qorlan.Dialogs().Answer("No Breakpoint. Continue?", wxID_YES);
    qorlan.Command(FrameCommandId::Go);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return !qorlan.MenuEnabled(FrameCommandId::StepOver); })) << qorlan.Shown();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return Control(KyvHaltButton)->IsEnabled(); }));
    Click(KyvHaltButton);
    ASSERT_TRUE(
        qorlan.WaitUntil([&] { return qorlan.MenuEnabled(FrameCommandId::StepOver); }, std::chrono::seconds(30)))
        << qorlan.Shown();
    EXPECT_FALSE(Ip().ends_with("0400")) << Ip();

    test::EndSessionAndClose(qorlan, sim);
}

} // namespace
} // namespace qor
