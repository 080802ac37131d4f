// The project tree window and the small dialogs on a real display: a file dragged onto a folder,
// the in-place cell edit's Enter and Escape, the use-context chooser's OK without a selection,
// the folder chooser opened on a scratch tree, and the project dialogs made from their
// templates. A picture of the tree goes to the test output folder.
#include "WxTestApp.h"

#include "platform/wx/InPlaceEdit.h"
#include "platform/wx/WxScreenshot.h"
#include "project/ProjectTree.h"
#include "shell/wx/dialogs/DirDialog.h"
#include "shell/wx/dialogs/FileTypeDialog.h"
#include "shell/wx/dialogs/MessageBoxEx.h"
#include "shell/wx/dialogs/SelectUseDialog.h"
#include "shell/wx/project/ActiveConfigDialog.h"
#include "shell/wx/project/NewConfigDialog.h"
#include "shell/wx/project/NewProjectDialog.h"
#include "shell/wx/project/ProjectFolderPropDialog.h"
#include "shell/wx/project/QorProjectTree.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Each test builds its window over locally created data and drives it with simulated input,
// hand-made command events or direct calls. It then checks both what the controls show and what
// the model or dialog reports. Simulated mouse and key input arrives through the event queue, so a
// settle or WaitFor must follow it before a check, while events processed directly take effect at
// once. Windows made with new are ended by Destroy and a further settle, because wx deletes a
// top-level window later, from its event loop.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 1000) {
    wxStopWatch watch;
    // The condition is asked before the clock, so one that already holds returns without any
    // settling.
    while (!done() && watch.Time() < milliseconds)
        ::qor::test::SettleWx(20);
    // Asks once more instead of returning false on timeout, so a change made during the last
    // settle still counts.
    return done();
}

// The rectangle is in client coordinates, but wxUIActionSimulator moves the pointer in screen
// coordinates. A rectangle at (10, 20) of size 40 x 16 gives client point (30, 28) before the
// conversion.
wxPoint Centre(wxWindow* window, const wxRect& rect) {
    return window->ClientToScreen(rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2));
}

TEST(ProjectTreeSmoke, FileDraggedOntoAFolderMovesIntoIt) {
    QOR_REQUIRE_WX();
    ProjectFileList files;
    CProjectTree tree;
    tree.AddFolder("Src", 1, 0, true);
    tree.AddFolder("Doc", 2, 0, false);
    files.Insert("/p/a.c", false, 1);
    files.Insert("/p/top.c", false, 0);
    files.Insert("/p/lib/x.o", true, 0);
    // Tree items are tied to their entries by address, and FindItemOfEntry below looks one up the
    // same way, so all entries are inserted before the first address is taken.
    tree.InsertFileItem(1, &files[0]);
    CProjectTree::Item* top = tree.InsertFileItem(0, &files[1]);
    tree.InsertFileItem(0, &files[2]);
    int changes = 0;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Project", wxDefaultPosition, wxSize(320, 260));
    ProjectTreeViewHooks hooks;
    hooks.changed = [&] { ++changes; };
    auto* view = new CQorProjectTree(frame, wxID_ANY, tree, files, "/p/", hooks);
    frame->Show();
    ::qor::test::SettleWx(200);
    EXPECT_EQ(view->GetItemText(view->WindowItem(top)), "top.c");
    // The label is the path below "/p/", with a backslash as separator and the entry's states
    // added in brackets.
    EXPECT_EQ(view->GetItemText(view->WindowItem(tree.FindItemOfEntry(&files[2]))), "lib\\x.o [link only] [ignored]");

    CProjectTree::Item* doc = tree.FindFolder(2);
    // Tries the drag up to three times and stops as soon as the item has its new parent, so a drag
    // that worked is not repeated.
    for (int attempt = 0; attempt < 3 && top->parent != doc; ++attempt) {
        // Simulated presses go to whatever window lies under the pointer, so the frame must be on
        // top.
        frame->Raise();
        ::qor::test::SettleWx(100);
        wxRect from, to;
        // The last argument asks for the rectangle of the label alone, so its centre is on the
        // text and not on the empty part of the row. The call fails for an item that is not
        // visible.
        ASSERT_TRUE(view->GetBoundingRect(view->WindowItem(top), from, true));
        ASSERT_TRUE(view->GetBoundingRect(view->WindowItem(doc), to, true));
        wxUIActionSimulator mouse;
        mouse.MouseMove(Centre(view, from));
        ::qor::test::SettleWx(50);
        mouse.MouseDown();
        // A drag is recognised from movement while the button is down, so the pointer travels in
        // steps instead of jumping.
        for (int step = 1; step <= 10; ++step) {
            wxPoint a = Centre(view, from), b = Centre(view, to);
            // Multiplying before dividing keeps short distances alive: over 4 pixels, step 5 gives
            // 4 * 5 / 10 = 2, whereas 4 / 10 would be 0 at each step. Step 10 lands exactly on the
            // target.
            mouse.MouseMove(a + (b - a) * step / 10);
            ::qor::test::SettleWx(30);
        }
        mouse.MouseUp();
        // The result is not needed here, since the loop condition looks at the parent again.
        WaitFor([&] { return top->parent == doc; });
    }
    EXPECT_EQ(top->parent, doc) << "dropped on a folder without children: inside it";
    EXPECT_GE(changes, 1);
    EXPECT_EQ(files[1].GetFileName(), "top.c") << "the file list follows the tree";

    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "project-tree.png", error)) << error;
    // The view works on tree, files and the counter, which are locals of this test, so the window
    // has to go before they do.
    frame->Destroy();
    ::qor::test::SettleWx(100);
}

// Presses a key in the cell edit; true when the edit-done event came with `text`.
struct CellEditFixture {
    // Must stay declared before list, whose initialiser uses it as parent. Destroying the frame
    // destroys the list too.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Cells", wxDefaultPosition, wxSize(320, 200));
    // The id 4711 comes back in the edit-done event and is the first number of each entry in done.
    wxListCtrl* list = new wxListCtrl(frame, 4711, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    // One entry for each edit-done event, as "list row column text". An event sent twice shows up
    // as a second entry.
    std::vector<std::string> done;
    int keysAtFrame = 0; // keys the frame saw: the dialog around a list would act on them
    CellEditFixture() {
        // A char hook event starts at the focused window and climbs to the top-level one, so a
        // count above zero means the edit let the key through.
        frame->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
            ++keysAtFrame;
            // Lets the key go on to its normal handling, so counting it changes nothing.
            event.Skip();
        });
        list->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 100);
        list->InsertColumn(1, "Value", wxLIST_FORMAT_RIGHT, 100);
        // InsertItem returns the index of the new row, which SetItem needs to fill the second
        // column.
        list->SetItem(list->InsertItem(0, "x"), 1, "0x10");
        list->Bind(EVT_IN_PLACE_EDIT_DONE, [this](InPlaceEditDoneEvent& event) {
            done.push_back(std::to_string(event.ListId()) + " " + std::to_string(event.row) + " " +
                           std::to_string(event.column) + " " + event.text);
        });
        frame->Show();
        ::qor::test::SettleWx(200);
    }
    ~CellEditFixture() {
        // The handlers bound above capture this, so the frame is destroyed and the loop settled
        // while the members still exist.
        frame->Destroy();
        ::qor::test::SettleWx(100);
    }
    // Opens the edit and presses the key while it has the focus.
    void Press(int key) {
        CInPlaceEdit* edit = EditListCell(list, 900, 0, 1, 0, false, "0x10");
        // A failed assertion leaves only Press, and the calling test goes on to its own checks.
        ASSERT_NE(edit, nullptr);
        frame->Raise();
        // Simulated keys go to the focused window, so the focus change is settled before the key
        // is sent.
        edit->SetFocus();
        ::qor::test::SettleWx(100);
        wxUIActionSimulator keys;
        keys.Char(key);
        ::qor::test::SettleWx(300);
    }
};

TEST(InPlaceEditSmoke, EnterSendsTheTextEscapeSendsNothing) {
    QOR_REQUIRE_WX();
    {
        // The block ends this fixture before the next one opens, so the following key cannot land
        // in the old frame.
        CellEditFixture cells;
        cells.Press(WXK_RETURN);
        EXPECT_EQ(cells.done, (std::vector<std::string>{"4711 0 1 0x10"})) << "unchanged text is sent too";
        EXPECT_EQ(cells.keysAtFrame, 0);
    }
    {
        CellEditFixture cells;
        cells.Press(WXK_ESCAPE);
        EXPECT_TRUE(cells.done.empty());
        // An Escape that climbed to a surrounding dialog would close it along with the edit.
        EXPECT_EQ(cells.keysAtFrame, 0);
    }
    CellEditFixture cells;
    EXPECT_EQ(EditListCell(cells.list, 900, 0, 2, 0, false, ""), nullptr) << "no such column";
    EXPECT_EQ(EditListCell(cells.list, 900, 3, 0, 0, false, ""), nullptr) << "no such row";
    // The row and column are valid in the next call, so only the width of 4 can make it fail.
    cells.list->SetColumnWidth(0, 4);
    EXPECT_EQ(EditListCell(cells.list, 900, 0, 0, 0, false, ""), nullptr) << "too narrow";
}

// The edit opens with its old text selected: what is typed replaces it.
TEST(InPlaceEditSmoke, TypingReplacesTheOldText) {
    QOR_REQUIRE_WX();
    CellEditFixture cells;
    cells.frame->Raise();
    CInPlaceEdit* edit = EditListCell(cells.list, 900, 0, 1, 0, false, "0x10");
    ASSERT_NE(edit, nullptr);
    ::qor::test::SettleWx(200);
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    // "0x10" has four characters, so 0 to 4 covers the whole text.
    EXPECT_EQ(to, 4);
    wxUIActionSimulator keys;
    // With the old text selected the result is "7". With the caret merely at the end it would be
    // "0x107".
    keys.Char('7');
    ::qor::test::SettleWx(100);
    keys.Char(WXK_RETURN);
    ::qor::test::SettleWx(300);
    EXPECT_EQ(cells.done, (std::vector<std::string>{"4711 0 1 7"}));
}

// Hands the OK event straight to the dialog, so its handler has finished when this returns. No
// pointer is involved, and the button's enabled state is not consulted.
void PressOk(wxDialog* dialog) {
    wxCommandEvent ok(wxEVT_BUTTON, QorDialog::IdOk);
    ok.SetEventObject(dialog);
    dialog->ProcessWindowEvent(ok);
}

TEST(SmallDialogsSmoke, SelectUseIgnoresOkWithoutASelection) {
    QOR_REQUIRE_WX();
    auto* dialog = new CSelectUseDialog(nullptr, {{"main", "a.s"}, {"none", std::nullopt}, {"dsp", "b.s"}}, "/p/");
    ASSERT_EQ(dialog->Error(), "");
    dialog->Show();
    ::qor::test::SettleWx(100);
    // The entry without a file gets no row, so row 1 is "dsp", the third entry passed in.
    ASSERT_EQ(dialog->List()->GetItemCount(), 2);
    EXPECT_EQ(dialog->List()->GetItemText(1, 1), "/p/b.s");
    PressOk(dialog);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->ChosenUse());
    dialog->List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    PressOk(dialog);
    EXPECT_FALSE(dialog->IsShown());
    // The answer counts in the list passed to the constructor, not in visible rows: row 1 was
    // selected, yet the use is 2.
    EXPECT_EQ(dialog->ChosenUse(), 2u);
    dialog->Destroy();
    ::qor::test::SettleWx(100);
}

TEST(SmallDialogsSmoke, FolderChooserOpensAtItsStartFolder) {
    QOR_REQUIRE_WX();
    std::string root = test::ScratchFolder();
    fs::create_directories(root + "a/b/c");
    fs::create_directories(root + "z");
    // Drops the trailing slash that the paths above relied on; from here on "/a/b" brings its own.
    root.pop_back();
    // Remembered to show that choosing a folder leaves the working directory of the process alone.
    const fs::path before = fs::current_path();
    ScriptedPrompt prompt;
    auto* dialog = new CDirDialog(nullptr, prompt, nullptr, {root});
    ASSERT_EQ(dialog->Error(), "");
    dialog->SetResultFolder(root + "/a/b");
    dialog->SetAllowCreate(true);
    dialog->Show();
    ::qor::test::SettleWx(100);
    wxTreeCtrl* tree = dialog->Tree();
    ASSERT_TRUE(tree->GetSelection().IsOk());
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "b");
    EXPECT_TRUE(dialog->Item(1321)->IsShown());
    EXPECT_EQ(static_cast<wxTextCtrl*>(dialog->Item(1001))->GetValue(), root + "/a/b");
    PressOk(dialog);
    EXPECT_EQ(dialog->ResultFolder(), root + "/a/b");
    EXPECT_EQ(fs::current_path(), before);
    dialog->Destroy();
    ::qor::test::SettleWx(100);
}

TEST(SmallDialogsSmoke, ProjectDialogsFromTheirTemplates) {
    QOR_REQUIRE_WX();
    ScriptedPrompt prompt;
    SettingsStore profile;
    std::vector<std::string> log;
    {
        CActiveConfig dialog(nullptr, {"Release2", "Release"}, "Release",
                             {[&] { log.push_back("save"); }, nullptr, [&] { log.push_back("load"); }});
        EXPECT_EQ(dialog.Error(), "");
        // "Release2" comes first and begins with "Release", so a prefix match would select 0; only
        // a whole-name match gives 1.
        EXPECT_EQ(static_cast<wxListBox*>(dialog.Item(1324))->GetSelection(), 1);
        dialog.TransferDataFromWindow();
        // The active configuration was kept, so neither the save nor the load callback may run.
        EXPECT_TRUE(log.empty());
    }
    {
        CNewConfig dialog(nullptr, prompt, {"Debug"}, test::ScratchFolder());
        EXPECT_EQ(dialog.Error(), "");
        static_cast<wxTextCtrl*>(dialog.Item(1001))->SetValue("Rel 2.0");
        // The space and the dot each become an underscore in the derived name.
        EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.Item(1316))->GetValue(), "Rel_2_0");
    }
    {
        CNewDialog dialog(nullptr, prompt, profile, "/p", "Export", "");
        EXPECT_EQ(dialog.Error(), "");
        EXPECT_EQ(dialog.GetTitle(), "Export");
        EXPECT_FALSE(dialog.Item(QorDialog::IdOk)->IsEnabled());
        static_cast<wxTextCtrl*>(dialog.Item(1110))->SetValue("demo");
        EXPECT_TRUE(dialog.Item(QorDialog::IdOk)->IsEnabled());
        // The folder is built from the base "/p" and the typed name.
        EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.Item(1002))->GetValue(), "/p/demo");
    }
    {
        CFileType dialog(nullptr, 0);
        EXPECT_EQ(dialog.Error(), "");
        EXPECT_FALSE(dialog.Item(QorDialog::IdOk)->IsEnabled());
        auto* other = static_cast<wxRadioButton*>(dialog.Item(1169));
        other->SetValue(true);
        // SetValue on a radio button sends no event, so the dialog learns of the choice only
        // through this one.
        wxCommandEvent click(wxEVT_RADIOBUTTON, 1169);
        click.SetEventObject(other);
        other->ProcessWindowEvent(click);
        EXPECT_TRUE(dialog.Item(QorDialog::IdOk)->IsEnabled());
        EXPECT_FALSE(dialog.Item(1110)->IsEnabled());
    }
    {
        CProjectFolderProp dialog(nullptr, "Src");
        EXPECT_EQ(dialog.Error(), "");
        static_cast<wxTextCtrl*>(dialog.Item(1780))->SetValue("Sources");
        // The typed title is collected by this call, as it would be when the dialog closes with
        // OK.
        dialog.TransferDataFromWindow();
        EXPECT_EQ(dialog.Title(), "Sources");
    }
    {
        CMessageBoxEx dialog(nullptr);
        EXPECT_EQ(dialog.Error(), "");
        dialog.SetMessage("Overwrite?");
        dialog.SetDontAsk(true);
        EXPECT_TRUE(dialog.DontAsk());
    }
    ::qor::test::SettleWx(100);
}

// Select File Type opens on the choice its caller gives: that button shows as chosen, on the
// screen as in the dialog's result.
TEST(SmallDialogsSmoke, SelectFileTypeOpensWithItsChoiceChosen) {
    QOR_REQUIRE_WX();
    // Listed by choice index, not by id: choice 2 is button 3302, and 1169 comes last.
    const uint32_t buttons[] = {1167, 1168, 3302, 3303, 3304, 1169};
    for (int choice : {0, 2}) {
        auto* dialog = new CFileType(nullptr, choice);
        ASSERT_EQ(dialog->Error(), "");
        dialog->Show();
        ::qor::test::SettleWx(200);
        for (int i = 0; i < 6; ++i) {
            auto* button = dynamic_cast<wxRadioButton*>(dialog->Item(buttons[i]));
            ASSERT_NE(button, nullptr) << buttons[i];
            // Also proves that the other buttons are off, not just that the chosen one is on.
            EXPECT_EQ(button->GetValue(), i == choice) << "choice " << choice << ", button " << buttons[i];
        }
        EXPECT_EQ(dialog->Form().ChoiceIndex(), choice);
        std::string error;
        EXPECT_TRUE(SaveWindowScreenshot(
            dialog, test::ScratchRoot() + "select-file-type-" + std::to_string(choice) + ".png", error))
            << error;
        dialog->Destroy();
        ::qor::test::SettleWx(50);
    }
}

} // namespace
} // namespace qor
