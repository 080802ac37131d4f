// Completion lists and call tips in a real source view: characters typed into the control (each
// with the control's character notification), timer 123 fired through the timer host on a
// manual clock, a prefix item chosen, a tip's links clicked in its popup; a screenshot of a
// call tip.
#include "WxTestApp.h"

#include "platform/QueuedTimerHost.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/app/ProfileSettings.h"
#include "shell/wx/documents/WxSourceView.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/shell/support/RecordingViewCommands.h"
#include "tests/shell_wx/documents/SourceViewWindowsTest.h"
#include "tests/support/ScratchFolder.h"
#include "tools/docs/LibraryIndex.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <fstream>

namespace qor {
namespace {

class WxCompletion : public ::qor::test::SourceViewWindowsTest {
protected:
    void SetUp() override {
        for (int i = 0; i < 40; ++i)
            AddFunction("print_" + std::to_string(100 + i), "int v", "");
        AddFunction("mem_fill", "void *to, int v, int n", "");
        AddFunction("mem_move", "void *to, const void *from, int n", "");
        AddFunction("mem_copy", "void *to, const void *from, int n",
                    "Copies n words.\nOverlapping blocks need mem_move;\nmem_fill sets them instead.");
        if (!OpenWindows("completion", wxSize(640, 400)))
            GTEST_SKIP() << "no display";
        context_->libraryIndex = &index_;
        context_->settings = &settings_;
        context_->timers = &timers_;
        context_->commands = &commands_;
    }
    void AddFunction(const std::string& name, const std::string& args, const std::string& extra) {
        ASSERT_TRUE(index_.AddEntry("", LibraryEntryKind::Function, {}, name, "void", args, "", extra));
    }

    wxStyledTextCtrl* OpenC() {
        std::ofstream(dir_ + "main.c", std::ios::binary) << "";
        CQorDoc* document = documents_->OpenDocumentFile(dir_ + "main.c");
        EXPECT_NE(document, nullptr);
        ::qor::test::SettleWx();
        page_ = windows_.pages.at(document);
        page_->Editor().Control()->SetFocus();
        return page_->Editor().Control();
    }
    // Each character goes in at the caret and the control reports it, as typing does.
    void Type(wxStyledTextCtrl* control, const std::string& text) {
        for (char c : text) {
            control->AddText(wxString(c));
            wxStyledTextEvent added(wxEVT_STC_CHARADDED, control->GetId());
            added.SetEventObject(control);
            added.SetKey(static_cast<unsigned char>(c));
            control->ProcessWindowEvent(added);
        }
        ::qor::test::SettleWx();
    }
    void FireCompletionTimer() {
        clock_.Advance(CompletionDelayMs);
        timers_.Pump();
        ::qor::test::SettleWx();
    }

    std::string dir_ = ::qor::test::ScratchFolder();
    LibraryIndex index_;
    ProfileSettings settings_;
    ManualClock clock_;
    QueuedTimerHost timers_{clock_};
    test::RecordingViewCommands commands_;
    WxSourceView* page_ = nullptr;
};

TEST_F(WxCompletion, TypedWordOpensTheListAndAPrefixItemReopensIt) {
    wxStyledTextCtrl* control = OpenC();
    Type(control, "pr");
    EXPECT_FALSE(control->AutoCompActive());
    FireCompletionTimer();
    ASSERT_TRUE(control->AutoCompActive());

    // The list offers prefix items first; choosing one puts "print_1..." in place of the word,
    // and the view turns it into the list for "print_1".
    control->AutoCompCancel();
    control->SetText("print_1...");
    control->GotoPos(control->GetLength());
    wxStyledTextEvent chosen(wxEVT_STC_AUTOCOMP_COMPLETED, control->GetId());
    chosen.SetEventObject(control);
    chosen.SetText("print_1...");
    control->ProcessWindowEvent(chosen);
    ::qor::test::SettleWx();
    EXPECT_EQ(control->GetText(), "print_1");
    EXPECT_TRUE(control->AutoCompActive());
    control->AutoCompCancel();
}

TEST_F(WxCompletion, CallTipLinksAndScreenshot) {
    wxStyledTextCtrl* control = OpenC();
    Type(control, "x = mem_copy(a, ");
    ASSERT_TRUE(page_->Editor().CallTipActive());
    WxCallTipPopup* popup = page_->Editor().CallTipWindow();
    ASSERT_NE(popup, nullptr);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(windows_.frame, dir_ + "call-tip.png", error)) << error;
    std::printf("screenshot: %scall-tip.png\n", dir_.c_str());

    // Links 0 and 1 are the entries the documentation names, link 2 its own page.
    EXPECT_EQ(page_->View()->CallTipLinks(), (std::vector<std::string>{"mem_move", "mem_fill", "@mem_copy"}));
    const auto click = [&](int position) {
        WxCallTipPopup* shown = page_->Editor().CallTipWindow();
        for (const WxCallTipPopup::HitArea& area : shown->HitAreas())
            if (area.position == position) {
                wxMouseEvent down(wxEVT_LEFT_DOWN);
                down.SetEventObject(shown);
                down.SetPosition(area.rect.GetPosition() + wxPoint(1, 1));
                shown->GetEventHandler()->ProcessEvent(down);
                ::qor::test::SettleWx();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(click(18));
    EXPECT_EQ(commands_.calls, std::vector<std::string>{"info mem_copy"});
    EXPECT_FALSE(page_->Editor().CallTipActive());

    // A plain link shows that entry's tip in place of this one.
    Type(control, "(");
    ASSERT_TRUE(page_->Editor().CallTipActive());
    ASSERT_TRUE(click(16));
    EXPECT_TRUE(page_->Editor().CallTipActive());
    EXPECT_EQ(page_->View()->CallTipLinks(), std::vector<std::string>{"@mem_move"});
    page_->Editor().CallTipCancel();
}

TEST_F(WxCompletion, CtrlClickOnALibraryNameOpensItsPageAndNoTip) {
    wxStyledTextCtrl* control = OpenC();
    Type(control, "mem_fill(p, 0, 4);");
    page_->Editor().CallTipCancel();
    wxStyledTextEvent hot(wxEVT_STC_HOTSPOT_CLICK, control->GetId());
    hot.SetEventObject(control);
    hot.SetPosition(2);
    hot.SetModifiers(wxSTC_KEYMOD_CTRL);
    control->ProcessWindowEvent(hot);
    ::qor::test::SettleWx();
    EXPECT_EQ(commands_.calls, std::vector<std::string>{"info mem_fill"});
    EXPECT_FALSE(page_->Editor().CallTipActive());
}

} // namespace
} // namespace qor
