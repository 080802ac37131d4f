// The frame's keys and tool windows on a real display: F10 goes to the debug bar's step over
// (not to the menu bar), Enter in the find dialog searches and leaves it open, Ctrl+Tab's list
// activates the second document when Ctrl is released, and pictures of the replace dialog and
// the About box go to the test output folder.
#include "WxTestApp.h"

#include "platform/CommandRouter.h"
#include "platform/TextHistories.h"
#include "platform/wx/WxCommandBridge.h"
#include "platform/wx/WxMenuBuilder.h"
#include "platform/wx/WxScreenshot.h"
#include "shell/app/ProfileSettings.h"
#include "shell/frame/FrameCommands.h"
#include "shell/menus/MainFrameMenus.h"
#include "shell/wx/dialogs/AboutDialog.h"
#include "shell/wx/documents/DocumentNavigatorDialog.h"
#include "shell/wx/documents/FindToolDialogs.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/shell/support/FakeBuildService.h"
#include "tests/shell/support/FakeDebugViewsService.h"
#include "tests/shell/support/FakeEditorControl.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

namespace qor {
namespace {

// State behind the find and replace dialogs, held by the test so it can set the editor's text,
// selection and histories before a dialog opens, then read what a search left in them. Parts()
// passes a callback that captures this struct, so the rig must stay where it is for as long as a
// dialog can call back into it.
struct FindRig {
    FakeEditorControl editor;
    TextHistories histories;
    LastSearch last;
    ScriptedPrompt prompt;
    FindToolsParts Parts() {
        return {[this] { return static_cast<IEditorControl*>(&editor); }, histories.find, histories.replace, last,
                prompt};
    }
};

TEST(FrameToolsSmoke, F10ReachesTheDebugBarStepNotTheMenuBar) {
    QOR_REQUIRE_WX();
    FakeBuildService build;
    FakeDebugViewsService bar;
    // Only this command counts as enabled, and its number returns in the recorded call checked
    // below.
    bar.enabledCommands = {10137};
    ProfileSettings settings;
    ScriptedPrompt prompt;
    FrameCommandParts parts(build, settings, prompt);
    // The debug views have to be set before the parts are moved into the commands.
    parts.debugViews = &bar;
    FrameCommands commands(std::move(parts));
    CommandTarget target;
    commands.AddTo(target.Commands());
    CommandRouter router;
    router.SetFrame(&target);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "F10", wxDefaultPosition, wxSize(500, 300));
    std::vector<std::string> refused;
    // The same list collects refusals from the menu bar and from the key claims, so the one
    // emptiness check below covers both.
    frame->SetMenuBar(BuildMenuBar(FrameMenu(FrameMenuId::SourceDocument), refused));
    {
        // The bridge has its own scope because it works on the frame: it is gone before the frame
        // is destroyed.
        WxCommandBridge bridge(frame, router);
        bridge.ClaimKeys(FrameClaimedKeys(), refused);
        EXPECT_TRUE(refused.empty());
        frame->Show();
        frame->Raise();
        frame->SetFocus();
        test::SettleWx(300);
        // The simulator sends real input to whichever window has the focus, so the frame is shown,
        // raised, focused and settled first.
        wxUIActionSimulator keys;
        keys.Char(WXK_F10);
        test::SettleWx(300);
        // Comparing the whole list also catches a step that was sent twice.
        EXPECT_EQ(bar.calls, std::vector<std::string>{"DebugBar 10137"});
        // Had the menu bar taken the key, a menu would be open and Escape would close it.
        keys.Char(WXK_ESCAPE);
        test::SettleWx(100);
    }
    frame->Destroy();
    test::SettleWx(100);
}

TEST(FrameToolsSmoke, EnterInFindSearchesAndTheDialogStaysOpen) {
    QOR_REQUIRE_WX();
    FindRig rig;
    rig.editor.SetText("one two one");
    // The first "one" covers positions 0 to 3, and the search goes on from there.
    rig.editor.SetSelection(0, 3); // "one" goes into the search field
    auto* dialog = new CDocFindDlg(nullptr, rig.Parts());
    ASSERT_TRUE(dialog->Error().empty()) << dialog->Error();
    dialog->ShowAgain();
    EXPECT_EQ(dialog->ReadForm().text, "one");
    test::SettleWx(300);
    wxUIActionSimulator keys;
    keys.Char(WXK_RETURN);
    test::SettleWx(300);
    EXPECT_TRUE(dialog->IsShown());
    // In "one two one" the second match starts at 8, so a start of 0 would mean that Enter did not
    // search.
    EXPECT_EQ(rig.editor.GetSelectionStart(), 8);
    EXPECT_EQ(rig.last.text, "one");
    EXPECT_EQ(HistoryTexts(rig.histories.find), std::vector<std::string>{"one"});
    dialog->Destroy();
    test::SettleWx(100);
}

// Find in Files takes what is typed at once into "Find What", and an empty search is no search:
// OK is off and Enter leaves the dialog open until there is text.
TEST(FrameToolsSmoke, FindInFilesTypesIntoFindWhatAndRefusesAnEmptySearch) {
    QOR_REQUIRE_WX();
    LruList history("Find", 4);
    CFindDialog dialog(nullptr, false, history, "");
    ASSERT_TRUE(dialog.Error().empty()) << dialog.Error();
    auto* combo = dynamic_cast<wxComboBox*>(dialog.Item(1701));
    ASSERT_NE(combo, nullptr);
    wxWindow* ok = dialog.Item(QorDialog::IdOk);
    ASSERT_NE(ok, nullptr);
    std::vector<std::string> seen;
    // ShowModal blocks until the dialog ends, so the steps are queued beforehand and run inside
    // its event loop. They note what they see in a list that is compared after the dialog has
    // closed. The captured locals outlive the callback because ShowModal returns before they go
    // out of scope.
    dialog.CallAfter([&] {
        test::SettleWx(300);
        const wxWindow* focus = wxWindow::FindFocus();
        // The focus may sit on a combo box's inner text field instead of the combo itself, so a
        // child of the combo counts too.
        seen.push_back(focus && (focus == combo || focus->GetParent() == combo) ? "focus in Find What"
                                                                                : "focus elsewhere");
        seen.push_back(ok->IsEnabled() ? "OK on" : "OK off");
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
        test::SettleWx(200);
        // A dialog that had accepted the empty search would no longer be modal here.
        seen.push_back(dialog.IsModal() ? "still open" : "ended");
        keys.Text("gain");
        test::SettleWx(200);
        seen.push_back(ok->IsEnabled() ? "OK on" : "OK off");
        // Enter goes out only while the dialog is still modal; otherwise the key would land in
        // some other window.
        if (dialog.IsModal()) {
            keys.Char(WXK_RETURN);
            test::SettleWx(200);
        }
        // If Enter did not end the dialog, cancelling it keeps the test from hanging in ShowModal;
        // the result is then IdCancel and the check for IdOk fails.
        if (dialog.IsModal())
            dialog.EndModal(QorDialog::IdCancel);
    });
    EXPECT_EQ(dialog.ShowModal(), QorDialog::IdOk);
    EXPECT_EQ(seen, (std::vector<std::string>{"focus in Find What", "OK off", "still open", "OK on"}));
    EXPECT_EQ(dialog.Choice().text, "gain");
}

TEST(FrameToolsSmoke, ReplaceDialogPicture) {
    QOR_REQUIRE_WX();
    FindRig rig;
    // The histories are filled before the dialog is built. The search field must still show the
    // selected word, not "older" from the history.
    rig.histories.find.Touch("older");
    rig.histories.replace.Touch("new text");
    rig.editor.SetText("value = gain * 2;");
    // Positions 8 to 12 of "value = gain * 2;" are the word "gain".
    rig.editor.SetSelection(8, 12);
    auto* dialog = new CDocReplaceDlg(nullptr, rig.Parts());
    ASSERT_TRUE(dialog->Error().empty()) << dialog->Error();
    dialog->ShowAgain();
    EXPECT_EQ(dialog->ReadForm().text, "gain");
    test::SettleWx(300);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(dialog, test::ScratchRoot() + "replace-dialog.png", error)) << error;
    dialog->Destroy();
    test::SettleWx(100);
}

TEST(FrameToolsSmoke, AboutBoxPicture) {
    QOR_REQUIRE_WX();
    // Each item is a label with its child items; the leaves have empty child lists.
    const std::vector<AboutTreeItem> tree = {
        {"Binary Files", {{"kyvbind V1.2.0 (2026-12-14 10:00)", {}}, {"qorlan V1.2.0 (2026-12-14 10:00)", {}}}},
        {"Libraries (/opt/qorlan/lib/)", {{"liba.a V1.000 (2026-12-01 08:30)", {}}, {"libb.a (2026-12-01 08:31)", {}}}},
    };
    auto* about = new CAboutDlg(nullptr, "1.2.0", tree);
    ASSERT_TRUE(about->Error().empty()) << about->Error();
    about->Show();
    about->Raise();
    // Update paints what is pending at once, and the long settle after it lets the window finish
    // drawing before the picture is taken.
    about->Update();
    test::SettleWx(600);
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(about, test::ScratchRoot() + "about-box.png", error)) << error;
    about->Destroy();
    test::SettleWx(100);
}

TEST(FrameToolsSmoke, ReleasingCtrlActivatesTheSecondDocument) {
    QOR_REQUIRE_WX();
    DocumentNavigator navigator(nullptr, {"c.s", "b.s", "a.s"}, false);
    ASSERT_TRUE(navigator.Error().empty()) << navigator.Error();
    bool ctrl = true;
    // The navigator asks this function for the state of Ctrl, so the test can hold and release the
    // key without touching the keyboard.
    navigator.ctrlDown = [&ctrl] { return ctrl; };
    // Run blocks, so the release is queued before it. The outer callback only queues the inner
    // one, which drops the flag, so Ctrl still reads as held when the first callback runs.
    wxTheApp->CallAfter([&ctrl] { wxTheApp->CallAfter([&ctrl] { ctrl = false; }); });
    // The result is an index into the names: 1 is "b.s", the entry after the current document,
    // chosen without any Tab.
    EXPECT_EQ(navigator.Run(), std::optional<size_t>(1));

    // Tab while Ctrl is down moves on; Escape then still activates the selection.
    DocumentNavigator escaped(nullptr, {"c.s", "b.s", "a.s"}, false);
    // Ctrl never reads as released here, so the list can end only through the Escape key.
    escaped.ctrlDown = [] { return true; };
    wxTheApp->CallAfter([] {
        wxUIActionSimulator keys;
        keys.Char(WXK_TAB);
        keys.Char(WXK_ESCAPE);
    });
    // The selection starts at 1, as the first run showed, and one Tab moves it to 2, "a.s". An
    // empty result would mean that Escape had cancelled.
    EXPECT_EQ(escaped.Run(), std::optional<size_t>(2));
}

} // namespace
} // namespace qor
