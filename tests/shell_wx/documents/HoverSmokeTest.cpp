// The hover tip in a real source view: the mouse moved over a word of a project's C source while
// a fake debugger holds the Kyv core halted shows the value in the hover popup (no wider than
// half the screen), a screenshot of it, and a running target takes it away.
#include "WxTestApp.h"

#include "platform/wx/WxScreenshot.h"
#include "shell/documents/HoverEvaluatorIf.h"
#include "shell/wx/documents/WxSourceView.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/DocumentFakes.h"
#include "tests/shell_wx/documents/SourceViewWindowsTest.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <fstream>

namespace qor {
namespace {

class HaltedEvaluator : public HoverEvaluatorIf {
public:
    bool halted = true;
    int reads = 0;
    bool KyvHalted() const override { return halted; }
    std::optional<HoverEvaluation> Evaluate(const std::string& expression, const std::string&, int) override {
        ++reads;
        if (expression != "points")
            return std::nullopt;
        HoverEvaluation e;
        e.value.kind = HoverValue::Kind::Structure;
        e.value.typeText = "struct tagPOINT";
        e.value.memberLines = {"  int x 12 (0x000C)", "  int y -3 (0xFFFD)", "  char name \"corner\""};
        e.location = {false, "data", 0, 0x0120};
        return e;
    }
};

class WxHover : public ::qor::test::SourceViewWindowsTest {
protected:
    void SetUp() override {
        frame_.projectOpen = true;
        if (!OpenWindows("hover", wxSize(640, 400)))
            GTEST_SKIP() << "no display";
        context_->hoverEvaluator = &evaluator_;
    }
    // The mouse onto the second character of `text` (on the first one's left half the control's
    // word starts at the blank before it).
    void MoveOnto(wxStyledTextCtrl* control, const std::string& text) {
        const int position = control->GetText().Find(wxString(text));
        ASSERT_GE(position, 0);
        wxPoint at = control->PointFromPosition(position + 1);
        at.x += 3;
        at.y += control->TextHeight(0) / 2;
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetEventObject(control);
        motion.SetPosition(at);
        control->ProcessWindowEvent(motion);
        ::qor::test::SettleWx();
    }

    std::string dir_ = ::qor::test::ScratchFolder();
    HaltedEvaluator evaluator_;
};

TEST_F(WxHover, TheValueUnderTheMouseShowsInThePopupAndScreenshot) {
    std::ofstream(dir_ + "main.c", std::ios::binary) << "struct tagPOINT points;\nvoid f(void) { points.x = 12; }\n";
    CQorDoc* document = documents_->OpenDocumentFile(dir_ + "main.c");
    ASSERT_NE(document, nullptr);
    ::qor::test::SettleWx();
    WxSourceView* page = windows_.pages.at(document);
    wxStyledTextCtrl* control = page->Editor().Control();

    MoveOnto(control, "points");
    WxHoverPopup* popup = page->Editor().HoverTipWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(evaluator_.reads, 1);
    EXPECT_LE(popup->GetSize().GetWidth(), popup->MaxWidth());
    const int display = wxDisplay::GetFromWindow(control);
    EXPECT_EQ(popup->MaxWidth(),
              wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry().GetWidth() / 2);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(windows_.frame, dir_ + "hover-tip.png", error)) << error;
    std::printf("screenshot: %shover-tip.png\n", dir_.c_str());

    // The target runs again: the next move takes the tip away without reading.
    evaluator_.halted = false;
    MoveOnto(control, "tagPOINT");
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(evaluator_.reads, 1);
}

} // namespace
} // namespace qor
