// Typing into an editor of the real frame: the editor reports its caret line from inside its own
// paint, and the status bar must not be drawn from there (the nested draw breaks the paint that
// is open, and the program ends). Five hundred lines are typed on the keyboard while the program
// runs, faster than the editor draws, so that it scrolls and paints all along; nothing breaks,
// the status bar follows the caret, and the saved file holds what was typed.
#include "QorlanInProcess.h"
#include "XKeyboard.h"

#include "shell/menus/MainFrameMenus.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/timer.h>

namespace qor {
namespace {

// Types lines on the keyboard from a timer while the program runs: a line's characters come at
// once and its Return with the next tick, so keys arrive faster than the editor draws them and
// the editor scrolls, paints and reports its caret line all along, as for a quick typist.
class Typist {
public:
    explicit Typist(std::vector<std::string> lines) : lines_(std::move(lines)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (Done() || !keyboard_.Type(returnNext_ ? std::string("\n") : lines_[next_])) {
                next_ = lines_.size();
                timer_.Stop();
                return;
            }
            if (returnNext_)
                ++next_;
            returnNext_ = !returnNext_;
        });
        timer_.Start(5);
    }
    bool Valid() const { return keyboard_.Valid(); }
    bool Done() const { return next_ >= lines_.size(); }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    bool returnNext_ = false;
    test::XKeyboard keyboard_;
    wxTimer timer_;
};

TEST(QorlanTyping, FiveHundredLinesTypedAreDrawnShownAndSavedAsTyped) {
    test::QorlanInProcess qorlan("typing");
    std::string why;
    if (!qorlan.Start({}, why))
        GTEST_SKIP() << why;
    const std::string saved = qorlan.Home() + "typed.s";
    qorlan.Dialogs().ChooseFile("Save As", saved);

    qorlan.Command(cmd::FileNew);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveEditor() != nullptr; }));
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    qorlan.Frame().Raise();
    editor->SetFocus();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return wxWindow::FindFocus() == editor; }));

    constexpr int Lines = 500;
    std::vector<std::string> lines;
    std::string expected;
    for (int i = 1; i <= Lines; ++i) {
        lines.push_back("nop ; " + std::to_string(i));
        expected += lines.back() + "\r\n";
    }
    Typist typist(lines);
    ASSERT_TRUE(typist.Valid()) << "no XTest on the display";
    ASSERT_TRUE(qorlan.WaitUntil([&] { return typist.Done() && editor->GetLineCount() == Lines + 1; },
                                 std::chrono::seconds(300)))
        << editor->GetLineCount();
    EXPECT_TRUE(qorlan.WaitUntil([&] { return qorlan.StatusText(1) == "  line: " + std::to_string(Lines + 1); }))
        << qorlan.StatusText(1);

    qorlan.Command(cmd::FileSave);
    EXPECT_EQ(test::ReadFileBytes(saved), expected);
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Seen());
}

} // namespace
} // namespace qor
