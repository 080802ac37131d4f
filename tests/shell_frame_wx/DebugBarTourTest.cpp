// The debug bar's buttons and commands in the running program, against the simulated chip
// (kyvsim, a QORC231 with its Wyx cores, behind COM1), each pressed as the user presses it and
// judged by what it did: the registers bar shows its right column whole at its default width; two
// steps mark in red only the register the second step changed; Kyv Reset (the bar's button) with
// "Reload Kyv program? Yes" puts the execution mark on the program's first line again; Go and the
// bar's halt button run and stop the Kyv. A program that carries a Wyx program: the program
// chosen and loaded into a core with the bar's load button, stepped and run there with the Debug
// menu's Step Over and Go while its source is the active one, the core reset with Wyx Reset, and
// the link test opened on the halted chip, where a command typed and sent is answered by the
// chip. Screenshots of the bar go to the scratch folder.
#include "SessionEnd.h"
#include "StandaloneSession.h"

#include "platform/wx/WxScreenshot.h"
#include "shell/editor/EditorControl.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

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

    // The bar as drawn, saved beside the frame's pictures and read back.
    wxImage BarPicture(const std::string& name) {
        qorlan.Settle();
        wxWindow* bar = qorlan.Frame().FindWindow("Debug");
        const std::string path = test::ScratchRoot() + "debugbar-" + name + "-bar.png";
        std::string error;
        wxImage image;
        if (!bar || !SaveWindowScreenshot(bar, path, error) || !image.LoadFile(path, wxBITMAP_TYPE_PNG))
            ADD_FAILURE() << "no picture of the bar: " << error;
        return image;
    }

    // The bar scrolled so that the control's top is the first row in view.
    void ScrollBarTo(int id) {
        auto* bar = dynamic_cast<wxScrolledWindow*>(qorlan.Frame().FindWindow("Debug"));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(Control(id), nullptr);
        int unitX = 1, unitY = 1;
        bar->GetScrollPixelsPerUnit(&unitX, &unitY);
        const wxPoint at = bar->CalcUnscrolledPosition(Control(id)->GetPosition());
        bar->Scroll(-1, unitY > 0 ? at.y / unitY : 0);
        qorlan.Settle();
        EXPECT_LE(Control(id)->GetRect().GetBottom(), bar->GetClientSize().y) << id << " still out of view";
    }

    // Pixels of a field's text drawn in red (strong red, little green and blue) in the bar's
    // picture.
    int RedPixels(const wxImage& picture, int id) {
        if (!picture.IsOk() || !Control(id))
            return -1;
        const wxRect field = Control(id)->GetRect().Intersect(wxRect(picture.GetSize()));
        int red = 0;
        for (int y = field.GetTop(); y <= field.GetBottom(); ++y)
            for (int x = field.GetLeft(); x <= field.GetRight(); ++x)
                if (picture.GetRed(x, y) > 160 && picture.GetGreen(x, y) < 90 && picture.GetBlue(x, y) < 90)
                    ++red;
        return red;
    }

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
    // As drawn: R1's text is red on the screen, the unchanged R2 and SP are not.
    const wxImage stepped = BarPicture("2-stepped");
    EXPECT_GT(RedPixels(stepped, R1Field), 0);
    EXPECT_EQ(RedPixels(stepped, 10105), 0);
    EXPECT_EQ(RedPixels(stepped, SpField), 0);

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

// The Kyv program carries a Wyx program: a jump over the program's signature word, two register
// loads and a loop that never ends.
const char* const WyxProgram = "; The core's program\r\n"
                               "\tJMP\tMAIN\r\n"
                               "\tDD\t$SIGNATURE\r\n"
                               "MAIN\tLI\tX1,5\r\n"
                               "\tLI\tX2,7\r\n"
                               "AGAIN\tLI\tX3,1\r\n"
                               "\tJMP\tAGAIN\r\n";
const char* const ProgramWithWyx = "\tORG 0x400\r\n"
                                   "start\tclrw r1\r\n"
                                   "loop\tincw r1\r\n"
                                   "\tsjmp loop\r\n"
                                   "\t$INCWYX core.wyx\r\n";
using test::WyxIpField;
constexpr int WyxX1Field = 10303, WyxX2Field = 10304;
constexpr uint32_t WyxResetCommand = 10333;

TEST_F(DebugBarTour, WyxButtonsAndLinkTestActOnTheTarget) {
    const std::string wyxSource = qorlan.Home() + "core.wyx";
    test::WriteFileBytes(wyxSource, WyxProgram);
    StartSession(ProgramWithWyx);
    if (IsSkipped() || HasFatalFailure())
        return;
    qorlan.Settle();

    // The chip has Wyx cores: their page is there, the first core chosen, its commands offered.
    ASSERT_TRUE(qorlan.WaitUntil([&] {
        return Control(DebugBarWyxCores::CoreCombo) && Control(DebugBarWyxCores::CoreCombo)->IsShownOnScreen();
    })) << qorlan.Shown();
    EXPECT_TRUE(qorlan.MenuEnabled(WyxResetCommand));
    EXPECT_TRUE(Control(DebugBarCommandId::WyxLoad)->IsEnabled());

    // The program chosen in the program list, as the user picks it, and loaded into the core.
    auto* programs = dynamic_cast<wxChoice*>(Control(DebugBarWyxCores::ProgramCombo));
    ASSERT_NE(programs, nullptr);
    const int entry = programs->FindString("CORE");
    ASSERT_NE(entry, wxNOT_FOUND) << programs->GetCount() << " entries";
    programs->SetSelection(entry);
    wxCommandEvent choose(wxEVT_CHOICE, programs->GetId());
    choose.SetEventObject(programs);
    choose.SetInt(entry);
    programs->ProcessWindowEvent(choose);
    Click(DebugBarCommandId::WyxLoad);
    // The core halts at the program's start; its fields can be edited.
    ASSERT_TRUE(qorlan.WaitUntil([&] { return Field(qorlan, WyxIpField)->IsEnabled(); })) << qorlan.Shown();
    EXPECT_TRUE(Field(qorlan, WyxIpField)->GetValue().EndsWith("000")) << Field(qorlan, WyxIpField)->GetValue();
    Picture("3-wyx-loaded");

    // The Wyx source in front: Step Over runs the core one instruction at a time.
    ASSERT_TRUE(qorlan.App().OpenDocumentFile(wyxSource));
    ASSERT_TRUE(
        qorlan.WaitUntil([&] { return qorlan.ActiveDocument() && qorlan.ActiveDocument()->Title() == "core.wyx"; }));
    qorlan.ActiveEditor()->GotoLine(1);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.MenuEnabled(FrameCommandId::StepOver); })) << qorlan.Shown();
    qorlan.Command(FrameCommandId::StepOver);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return Field(qorlan, WyxIpField)->GetValue().EndsWith("002"); }))
        << Field(qorlan, WyxIpField)->GetValue() << "\n"
        << qorlan.Shown();
    const wxString x1 = Field(qorlan, WyxX1Field)->GetValue();
    qorlan.Command(FrameCommandId::StepOver);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return Field(qorlan, WyxIpField)->GetValue().EndsWith("003"); }))
        << Field(qorlan, WyxIpField)->GetValue();
    qorlan.Settle();
    // The Wyx source marks the line the core stopped on.
    EXPECT_TRUE(qorlan.WaitUntil([&] {
        const int line = MarkedLine(qorlan, EditorMarker::ExecutionLine);
        return line >= 0 && qorlan.ActiveEditor()->GetLine(line).Find("X2,7") != wxNOT_FOUND;
    })) << MarkedLine(qorlan, EditorMarker::ExecutionLine);
    // The core loaded X1 as the program says; only that register is red.
    EXPECT_NE(Field(qorlan, WyxX1Field)->GetValue(), x1);
    EXPECT_TRUE(Field(qorlan, WyxX1Field)->GetValue().EndsWith("5")) << Field(qorlan, WyxX1Field)->GetValue();
    EXPECT_TRUE(Red(WyxX1Field));
    EXPECT_FALSE(Red(WyxX2Field));
    // The Wyx page lies below the Kyv page: the bar is scrolled to it, as the user scrolls.
    ScrollBarTo(WyxX1Field);
    Picture("4-wyx-stepped");
    const wxImage stepped = BarPicture("4-wyx-stepped");
    EXPECT_GT(RedPixels(stepped, WyxX1Field), 0);
    EXPECT_EQ(RedPixels(stepped, WyxX2Field), 0);

    // Go: the core runs its loop; its fields are closed while it runs, and Go is not offered.
    qorlan.Command(FrameCommandId::Go);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return !Field(qorlan, WyxIpField)->IsEnabled(); })) << qorlan.Shown();
    EXPECT_FALSE(qorlan.MenuEnabled(FrameCommandId::Go));

    // Wyx Reset, the program not loaded again: the core stands halted at its start.
    qorlan.Dialogs().Answer("Reload Wyx program?", wxID_NO);
    qorlan.Command(WyxResetCommand);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return Field(qorlan, WyxIpField)->IsEnabled(); })) << qorlan.Shown();
    EXPECT_TRUE(Field(qorlan, WyxIpField)->GetValue().EndsWith("000")) << Field(qorlan, WyxIpField)->GetValue();
    EXPECT_TRUE(qorlan.MenuEnabled(FrameCommandId::Go));

    // The link test on the halted chip: a register read typed and sent with Enter; the chip's
    // two bytes come back into the log.
    std::string log;
    qorlan.Dialogs().Drive("QOR Communication Test", [&](wxDialog& dialog) {
        auto* command = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(WxControlFactory::WxIdOf(1001)));
        auto* reply = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(WxControlFactory::WxIdOf(1002)));
        if (command && reply) {
            command->SetValue("04 0F");
            test::ClickButton(dialog, WxControlFactory::WxIdOf(1));
            qorlan.WaitUntil([&] { return reply->GetValue().Freq(' ') >= 4; }, std::chrono::seconds(5));
            log = reply->GetValue().ToStdString();
        }
        test::ClickButton(dialog, WxControlFactory::WxIdOf(2));
    });
    qorlan.Command(FrameCommandId::LinkTest);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return !log.empty(); })) << qorlan.Shown();
    EXPECT_EQ(log.rfind("> RdIo[04] 0F\r\n", 0), 0u) << log;
    EXPECT_EQ(log.size(), std::string("> RdIo[04] 0F\r\n XX XX").size()) << log;
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());

    test::EndSessionAndClose(qorlan, sim);
}

} // namespace
} // namespace qor
