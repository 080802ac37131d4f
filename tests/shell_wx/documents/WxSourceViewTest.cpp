// Source views in real windows, with a fake debugger: a double click in the margin toggles a
// breakpoint, a click in the margins of the stand-alone program's listing during a session is
// dropped, and Ctrl held while switching documents keeps the recently-used order until it is
// released.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "shell/documents/DocumentTag.h"
#include "shell/wx/documents/WxSourceView.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/shell/support/FakeDebuggerService.h"
#include "tests/shell_wx/documents/SourceViewWindowsTest.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <fstream>

namespace qor {
namespace {

class WxQorView : public ::qor::test::SourceViewWindowsTest {
protected:
    void SetUp() override {
        if (!OpenWindows("views", wxSize(480, 320), &debugger_))
            GTEST_SKIP() << "no display";
    }

    CQorDoc& Open(const std::string& name) {
        std::ofstream(dir_ + name, std::ios::binary) << "one\ntwo\nthree\nfour\nfive\n";
        CQorDoc* document = documents_->OpenDocumentFile(dir_ + name);
        EXPECT_NE(document, nullptr);
        ::qor::test::SettleWx();
        return *document;
    }
    wxStyledTextCtrl* Control(CQorDoc& document) { return windows_.pages.at(&document)->Editor().Control(); }

    // A margin click as the control reports it.
    void MarginClick(wxStyledTextCtrl* control, int line) {
        wxStyledTextEvent event(wxEVT_STC_MARGINCLICK, control->GetId());
        event.SetEventObject(control);
        event.SetMargin(1);
        event.SetPosition(control->PositionFromLine(line));
        control->ProcessWindowEvent(event);
    }
    void Mouse(wxStyledTextCtrl* control, wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetEventObject(control);
        event.SetPosition(at);
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        control->ProcessWindowEvent(event);
    }
    void Key(wxStyledTextCtrl* control, wxEventType type, int code) {
        wxKeyEvent event(type);
        event.SetEventObject(control);
        event.m_keyCode = code;
        event.m_controlDown = type == wxEVT_KEY_DOWN;
        control->ProcessWindowEvent(event);
    }
    void Focus(wxStyledTextCtrl* control) {
        wxFocusEvent event(wxEVT_SET_FOCUS, control->GetId());
        event.SetEventObject(control);
        control->ProcessWindowEvent(event);
    }

    std::string dir_ = ::qor::test::ScratchFolder();
    FakeDebuggerService debugger_;
};

TEST_F(WxQorView, MarginDoubleClickTogglesABreakpoint) {
    CQorDoc& document = Open("bp.s");
    wxStyledTextCtrl* control = Control(document);
    MarginClick(control, 2);
    EXPECT_EQ(control->GetCurrentLine(), 2);
    EXPECT_TRUE(debugger_.calls.empty());
    MarginClick(control, 2);
    EXPECT_EQ(debugger_.calls, (std::vector<std::string>{"ToggleBreakpointAt " + dir_ + "bp.s:2"}));
}

TEST_F(WxQorView, MarginClicksInTheProgramListingAreDroppedDuringASession) {
    frame_.programName = "prog";
    CQorDoc& listing = Open("prog.lst");
    ASSERT_TRUE(listing.IsAssemblerProjectListing());
    wxStyledTextCtrl* control = Control(listing);
    const wxPoint margin(5, control->PointFromPosition(control->PositionFromLine(3)).y + 2);

    frame_.debugRunning = true;
    Mouse(control, wxEVT_LEFT_DOWN, margin);
    Mouse(control, wxEVT_LEFT_UP, margin);
    ::qor::test::SettleWx();
    EXPECT_EQ(control->GetCurrentLine(), 0);
    EXPECT_EQ(control->GetSelectionStart(), control->GetSelectionEnd());

    // Without a session the same click reaches the control.
    frame_.debugRunning = false;
    Mouse(control, wxEVT_LEFT_DOWN, margin);
    Mouse(control, wxEVT_LEFT_UP, margin);
    ::qor::test::SettleWx();
    EXPECT_EQ(control->LineFromPosition(control->GetSelectionStart()), 3);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(windows_.frame, dir_ + "listing-margin.png", error)) << error;
}

TEST_F(WxQorView, CtrlHeldKeepsTheDocumentOrderUntilReleased) {
    CQorDoc& a = Open("a.s");
    CQorDoc& b = Open("b.s");
    Focus(Control(b));
    ASSERT_EQ(documents_->Recent().Head(), &b);

    // The hold asks the keyboard whether Ctrl is still down (a release another window took ends
    // it), so Ctrl goes down at the display as a user's key does, not only as an event.
    wxUIActionSimulator keyboard;
    ASSERT_TRUE(keyboard.KeyDown(WXK_CONTROL));
    for (int i = 0; i < 100 && !wxGetKeyState(WXK_CONTROL); ++i) {
        wxMilliSleep(20);
        ::qor::test::SettleWx();
    }
    ASSERT_TRUE(wxGetKeyState(WXK_CONTROL));
    Key(Control(b), wxEVT_KEY_DOWN, WXK_CONTROL);
    Key(Control(b), wxEVT_KEY_DOWN, WXK_TAB);
    Focus(Control(a));
    EXPECT_EQ(documents_->Recent().Head(), &b);
    Key(Control(a), wxEVT_KEY_UP, WXK_TAB);
    EXPECT_EQ(documents_->Recent().Head(), &b);
    ASSERT_TRUE(keyboard.KeyUp(WXK_CONTROL));
    for (int i = 0; i < 100 && wxGetKeyState(WXK_CONTROL); ++i) {
        wxMilliSleep(20);
        ::qor::test::SettleWx();
    }
    Key(Control(a), wxEVT_KEY_UP, WXK_CONTROL);
    EXPECT_EQ(documents_->Recent().Head(), &a);
    EXPECT_FALSE(context_->documentOrderHold);
}

} // namespace
} // namespace qor
