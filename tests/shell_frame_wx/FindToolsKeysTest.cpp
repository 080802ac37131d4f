// The find tools of the real frame, driven by the keys a user presses: Escape closes "Search and
// replace" as it closes Find, and the next Ctrl+H brings it back fresh with the keys in its
// search field, so that what is typed next is searched for.
#include "QorlanInProcess.h"
#include "XKeyboard.h"

#include "platform/wx/WxControlFactory.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>

namespace qor {
namespace {

wxDialog* ShownDialog(const wxString& title) {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsShown() && dialog->GetTitle() == title)
            return dialog;
    return nullptr;
}

TEST(QorlanFindTools, EscapeClosesSearchAndReplaceAndCtrlHBringsItBackReadyToType) {
    test::QorlanInProcess qorlan("find-tools-keys");
    const std::string file = qorlan.Home() + "find.s";
    test::WriteFileBytes(file, "  nop\r\n  ret\r\n");
    std::string why;
    if (!qorlan.Start({file}, why))
        GTEST_SKIP() << why;
    test::XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Valid());
    qorlan.Frame().Raise();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveEditor() != nullptr; }));
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    editor->SetFocus();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return wxWindow::FindFocus() == editor; }));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(keyboard.Chord("Control_L+h"));
        wxDialog* dialog = nullptr;
        ASSERT_TRUE(qorlan.WaitUntil([&] {
            dialog = ShownDialog("Search and replace");
            return dialog && dialog->IsShown();
        })) << qorlan.Shown();
        auto* search = dynamic_cast<wxComboBox*>(dialog->FindWindow(WxControlFactory::WxIdOf(7010)));
        ASSERT_NE(search, nullptr);
        // The keys go to the search field, its old text selected: typing replaces it.
        ASSERT_TRUE(keyboard.Type(round == 0 ? "ret" : "nop"));
        EXPECT_TRUE(qorlan.WaitUntil([&] { return search->GetValue() == (round == 0 ? "ret" : "nop"); }))
            << search->GetValue();
        if (round == 0) {
            ASSERT_TRUE(keyboard.Chord("Escape"));
            EXPECT_TRUE(qorlan.WaitUntil([&] { return ShownDialog("Search and replace") == nullptr; }));
        }
    }
    // Nothing typed reached the document.
    EXPECT_FALSE(qorlan.ActiveDocument()->IsModified());
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
}

} // namespace
} // namespace qor
