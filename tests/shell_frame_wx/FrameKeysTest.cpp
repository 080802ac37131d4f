// The frame's keys and menus as a user meets them in the running program: Ctrl+N and Ctrl+O with
// no document open, a stand-alone program opened by Ctrl+O kept in the recent files and the
// settings file at once, Ctrl+Tab's list holding every open document, the debug commands off
// without a session, and the style file in use checked in View > Syntax Highlight.
#include "QorlanInProcess.h"
#include "XKeyboard.h"

#include "platform/wx/WxCommandIds.h"
#include "shell/documents/NavigatorModel.h"
#include "shell/documents/QorDoc.h"
#include "shell/editor/EditorControl.h"
#include "shell/menus/MainFrameMenus.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <wx/aui/auibook.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

namespace qor {
namespace {

#define QOR_START_QORLAN(qorlan, arguments)                                                                            \
    do {                                                                                                               \
        std::string why;                                                                                               \
        if (!(qorlan).Start(arguments, why))                                                                           \
            GTEST_SKIP() << why;                                                                                       \
    } while (0)

TEST(QorlanFrameKeys, CtrlNAndCtrlOWorkWithNoDocumentOpen) {
    test::QorlanInProcess qorlan("keys-new-open");
    QOR_START_QORLAN(qorlan, {});
    test::XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Valid());
    qorlan.Frame().Raise();
    qorlan.Frame().SetFocus();
    qorlan.Settle();
    ASSERT_TRUE(qorlan.Tabs().empty());
    // The focus leaves the hidden pane that wx gave it to as the program becomes idle.
    ASSERT_TRUE(qorlan.WaitUntil([] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && focus->IsShownOnScreen();
    }));
    ASSERT_TRUE(keyboard.Chord("Control_L+n"));
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs().size() == 1; }));
    qorlan.Command(cmd::FileClose);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs().empty(); }));

    const std::string file = qorlan.Home() + "open.s";
    test::WriteFileBytes(file, "  nop\r\n");
    qorlan.Dialogs().ChooseFile("Open", file);
    ASSERT_TRUE(keyboard.Chord("Control_L+o"));
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs() == std::vector<std::string>{"open.s"}; }))
        << ::testing::PrintToString(qorlan.Tabs()) << ::testing::PrintToString(qorlan.Dialogs().Seen());
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
}

// The first document after the start, made with Ctrl+N and typed into: its keys answer at once,
// as in every later one. F7 in the untitled text finds no assembler program to build and says
// so; Ctrl+S saves the text (Save As for a new document).
TEST(QorlanFrameKeys, F7AndCtrlSAnswerInTheFirstNewDocument) {
    test::QorlanInProcess qorlan("keys-first-save");
    QOR_START_QORLAN(qorlan, {});
    test::XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Valid());
    qorlan.Frame().Raise();
    ASSERT_TRUE(qorlan.WaitUntil([] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && focus->IsShownOnScreen();
    }));
    ASSERT_TRUE(keyboard.Chord("Control_L+n"));
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveEditor() != nullptr; }));
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return wxWindow::FindFocus() == editor; }));
    ASSERT_TRUE(keyboard.Type("nop\n"));
    ASSERT_TRUE(qorlan.WaitUntil([&] { return editor->GetLineCount() == 2; })) << editor->GetText();

    const std::string noProgram = "No assembler source document found, cannot build";
    qorlan.Dialogs().Answer(noProgram, wxID_OK);
    ASSERT_TRUE(keyboard.Chord("F7"));
    EXPECT_TRUE(qorlan.WaitUntil(
        [&] {
            const std::vector<std::string>& seen = qorlan.Dialogs().Seen();
            return std::any_of(seen.begin(), seen.end(),
                               [&](const std::string& box) { return box.find(noProgram) != std::string::npos; });
        },
        std::chrono::seconds(10)))
        << ::testing::PrintToString(qorlan.Dialogs().Seen());

    const std::string file = qorlan.Home() + "first.s";
    qorlan.Dialogs().ChooseFile("Save As", file);
    ASSERT_TRUE(keyboard.Chord("Control_L+s"));
    EXPECT_TRUE(qorlan.WaitUntil([&] { return test::ReadFileBytes(file) == "nop\r\n"; }, std::chrono::seconds(10)))
        << ::testing::PrintToString(qorlan.Dialogs().Seen());
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
}

// The recent-file list holds the stand-alone assembler programs opened, not every file: a plain
// source opened first stays out of it; the program goes first and reaches the settings file
// while the program runs.
TEST(QorlanFrameKeys, CtrlOKeepsAStandaloneProgramInTheRecentFiles) {
    test::QorlanInProcess qorlan("keys-open-recent");
    const std::string plain = qorlan.Home() + "plain.s";
    const std::string program = qorlan.Home() + "blink.src";
    test::WriteFileBytes(plain, "  nop\r\n");
    test::WriteFileBytes(program, "  nop\r\n");
    QOR_START_QORLAN(qorlan, {plain});
    test::XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Valid());
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs() == std::vector<std::string>{"plain.s"}; }));
    qorlan.Frame().Raise();
    ASSERT_TRUE(qorlan.WaitUntil([] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && focus->IsShownOnScreen();
    }));
    EXPECT_TRUE(qorlan.App().RecentFiles().Entries().empty());

    qorlan.Dialogs().ChooseFile("Open", program);
    ASSERT_TRUE(keyboard.Chord("Control_L+o"));
    ASSERT_TRUE(qorlan.WaitUntil([&] {
        const std::vector<std::string>& tabs = qorlan.Tabs();
        return std::find(tabs.begin(), tabs.end(), "blink.src") != tabs.end();
    })) << ::testing::PrintToString(qorlan.Tabs())
        << ::testing::PrintToString(qorlan.Dialogs().Seen());
    EXPECT_EQ(qorlan.App().RecentFiles().Entries(), std::vector<std::string>{program});
    // Written when the program is next idle, long before it exits.
    EXPECT_TRUE(qorlan.WaitUntil([&] {
        SettingsStore saved;
        std::vector<std::string> problems;
        saved.Load(qorlan.SettingsFile(), problems);
        return saved.GetString("Recent File List", "File1", "") == program;
    }));
}

TEST(QorlanFrameKeys, CtrlTabListsEveryOpenDocument) {
    test::QorlanInProcess qorlan("keys-navigator");
    QOR_START_QORLAN(qorlan, {});
    const std::vector<std::string> names = {"a.s", "b.s", "c.s", "d.s"};
    // Opened one after the other faster than the window system moves the focus (as a project
    // opens its windows): only the last editor is ever focused.
    for (const std::string& name : names) {
        test::WriteFileBytes(qorlan.Home() + name, "  nop\r\n");
        ASSERT_NE(qorlan.App().OpenDocumentFile(qorlan.Home() + name), 0u) << name;
    }
    qorlan.Settle();
    ASSERT_EQ(qorlan.Tabs().size(), 4u);
    // The most recently opened first, every document once.
    std::vector<std::string> order;
    for (CQorDoc* document : DocumentsByRecentUse(qorlan.ActiveDocument()))
        order.push_back(document->Title());
    EXPECT_EQ(order, (std::vector<std::string>{"d.s", "c.s", "b.s", "a.s"}));

    // The list itself, as Ctrl+Tab shows it while Ctrl is held.
    test::XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Valid());
    size_t shown = 0;
    qorlan.Dialogs().Drive("Select Document", [&](wxDialog& dialog) {
        if (auto* list = dynamic_cast<wxListCtrl*>(dialog.FindWindow(1801)))
            shown = static_cast<size_t>(list->GetItemCount());
        keyboard.Up("Control_L");
    });
    qorlan.ActiveEditor()->SetFocus();
    qorlan.Settle();
    keyboard.Down("Control_L");
    keyboard.Down("Tab");
    keyboard.Up("Tab");
    EXPECT_TRUE(qorlan.WaitUntil([&] { return shown == 4; })) << shown;
    // Releasing Ctrl activated the second document of the list.
    EXPECT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveDocument()->Title() == "c.s"; }));
}

wxAuiTabCtrl* FindTabStrip(wxWindow* window) {
    if (auto* strip = dynamic_cast<wxAuiTabCtrl*>(window))
        return strip;
    for (wxWindow* child : window->GetChildren())
        if (wxAuiTabCtrl* strip = FindTabStrip(child))
            return strip;
    return nullptr;
}

// The documents opened as a user opens them: Ctrl+O in the editor, the Ctrl key let go while the
// Open dialog is up (so the editor never sees it), then a click on each tab; Ctrl+Tab then lists
// them all.
TEST(QorlanFrameKeys, CtrlTabListsEveryDocumentOpenedThroughTheOpenDialog) {
    test::QorlanInProcess qorlan("keys-navigator-open");
    const std::vector<std::string> names = {"a.s", "b.s", "c.s", "d.s"};
    for (const std::string& name : names)
        test::WriteFileBytes(qorlan.Home() + name, "  nop\r\n");
    QOR_START_QORLAN(qorlan, {qorlan.Home() + names[0]});
    test::XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Valid());
    qorlan.Frame().Raise();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveEditor() != nullptr; }));
    for (size_t i = 1; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        wxStyledTextCtrl* editor = qorlan.ActiveEditor();
        editor->SetFocus();
        ASSERT_TRUE(qorlan.WaitUntil([&] { return wxWindow::FindFocus() == editor; }));
        // Ctrl goes up while the dialog is up: the dialog takes the release.
        bool released = false;
        qorlan.Dialogs().ChooseFile("Open", qorlan.Home() + names[i], [&] {
            released = keyboard.Up("Control_L");
            wxMilliSleep(200);
            wxYield();
        });
        ASSERT_TRUE(keyboard.Down("Control_L"));
        ASSERT_TRUE(keyboard.Chord("o"));
        ASSERT_TRUE(qorlan.WaitUntil([&] { return released && qorlan.Tabs().size() == i + 1; }))
            << "released " << released << ::testing::PrintToString(qorlan.Tabs())
            << ::testing::PrintToString(qorlan.Dialogs().Seen());
        qorlan.Settle();
    }
    // A click on each tab, the last one last.
    wxUIActionSimulator mouse;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        wxAuiTabCtrl* strip = FindTabStrip(&qorlan.Frame());
        ASSERT_NE(strip, nullptr);
        const wxAuiNotebookPageArray& pages = strip->GetPages();
        bool clicked = false;
        for (size_t i = 0; i < pages.GetCount(); ++i)
            if (const wxAuiNotebookPage& page = pages.Item(i); page.caption == wxString(name)) {
                ASSERT_TRUE(mouse.MouseMove(strip->ClientToScreen(page.rect.GetPosition() + wxPoint(8, 8))));
                ASSERT_TRUE(mouse.MouseClick());
                clicked = true;
            }
        ASSERT_TRUE(clicked) << ::testing::PrintToString(qorlan.Tabs());
        ASSERT_TRUE(qorlan.WaitUntil([&] {
            CQorDoc* active = qorlan.ActiveDocument();
            return active && active->Title() == name && wxWindow::FindFocus() == qorlan.ActiveEditor();
        })) << qorlan.Shown();
    }

    size_t shown = 0;
    qorlan.Dialogs().Drive("Select Document", [&](wxDialog& dialog) {
        if (auto* list = dynamic_cast<wxListCtrl*>(dialog.FindWindow(1801)))
            shown = static_cast<size_t>(list->GetItemCount());
        keyboard.Up("Control_L");
    });
    keyboard.Down("Control_L");
    keyboard.Down("Tab");
    keyboard.Up("Tab");
    EXPECT_TRUE(qorlan.WaitUntil([&] { return shown == 4; })) << shown;
    // The clicks ordered them: the one clicked before the last comes second and is activated.
    EXPECT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveDocument()->Title() == "c.s"; }));
    std::vector<std::string> order;
    for (CQorDoc* document : DocumentsByRecentUse(qorlan.ActiveDocument()))
        order.push_back(document->Title());
    EXPECT_EQ(order, (std::vector<std::string>{"c.s", "d.s", "b.s", "a.s"}));
}

TEST(QorlanFrameKeys, DebugCommandsAreOffWithoutASession) {
    const std::string file = "step.s";
    test::QorlanInProcess qorlan("keys-debug");
    test::WriteFileBytes(qorlan.Home() + file, "  nop\r\n");
    QOR_START_QORLAN(qorlan, {qorlan.Home() + file});
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.MenuEnabled(cmd::FileSave); }));
    for (uint32_t id : {32841u /* Kyv Step out */, 32843u /* Kyv Run to cursor */, 32788u /* Go */,
                        32787u /* Step over */, 32789u /* Kyv Reset */})
        EXPECT_FALSE(qorlan.MenuEnabled(id)) << id;
}

// F9 outside a session, on a built stand-alone program: the line's breakpoint is marked in the
// margin at once (and kept for the session), and a second F9 takes it off again.
TEST(QorlanFrameKeys, F9OutsideASessionMarksTheBreakpoint) {
    test::QorlanInProcess qorlan("keys-f9");
    const std::string source = qorlan.Home() + "marks.s";
    test::WriteFileBytes(source, "\tORG 0x400\r\nstart\tclrw r1\r\nloop\tincw r1\r\n\tsjmp loop\r\n");
    QOR_START_QORLAN(qorlan, {source});
    test::XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Valid());
    ASSERT_TRUE(
        qorlan.WaitUntil([&] { return qorlan.ActiveDocument() && qorlan.ActiveDocument()->Title() == "marks.s"; }));
    // Build Only assembles the program (its listing opens beside it); the source again in front.
    qorlan.Command(32816);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs().size() == 2; }, std::chrono::seconds(60)))
        << qorlan.Shown();
    ASSERT_TRUE(qorlan.App().OpenDocumentFile(source));
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveDocument()->Title() == "marks.s"; }));
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    qorlan.Frame().Raise();
    editor->SetFocus();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return wxWindow::FindFocus() == editor; }));
    editor->GotoLine(2);
    auto marked = [&] { return (static_cast<unsigned>(editor->MarkerGet(2)) >> EditorMarker::KyvBreakpoint) & 1u; };
    EXPECT_TRUE(qorlan.MenuEnabled(32812));
    ASSERT_TRUE(keyboard.Chord("F9"));
    EXPECT_TRUE(qorlan.WaitUntil([&] { return marked() != 0; })) << qorlan.Shown();
    ASSERT_TRUE(keyboard.Chord("F9"));
    EXPECT_TRUE(qorlan.WaitUntil([&] { return marked() == 0; })) << qorlan.Shown();
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
}

// The Build menu as it opens: its compile item names its key, with a file to compile or without.
TEST(QorlanFrameKeys, TheBuildMenusCompileItemShowsShiftF7) {
    test::QorlanInProcess qorlan("keys-compile");
    test::WriteFileBytes(qorlan.Home() + "one.s", "  nop\r\n");
    QOR_START_QORLAN(qorlan, {qorlan.Home() + "one.s"});
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.MenuEnabled(cmd::FileSave); }));
    wxMenuBar* bar = qorlan.Frame().GetMenuBar();
    const int index = bar->FindMenu("Build");
    ASSERT_NE(index, wxNOT_FOUND);
    wxMenu* build = bar->GetMenu(static_cast<size_t>(index));
    build->UpdateUI(&qorlan.Frame());
    wxMenuItem* compile = bar->FindItem(ToWxId(32880));
    ASSERT_NE(compile, nullptr);
    EXPECT_TRUE(compile->GetItemLabel().EndsWith("\tShift+F7")) << compile->GetItemLabel();
    std::unique_ptr<wxAcceleratorEntry> key(compile->GetAccel());
    ASSERT_NE(key, nullptr) << compile->GetItemLabel();
    EXPECT_EQ(key->GetKeyCode(), WXK_F7);
    EXPECT_EQ(key->GetFlags(), wxACCEL_SHIFT);
}

TEST(QorlanFrameKeys, TheStyleFileInUseIsCheckedInSyntaxHighlight) {
    test::QorlanInProcess qorlan("keys-style");
    const std::string styles = qorlan.Home() + "styles/";
    std::filesystem::create_directories(styles);
    std::filesystem::copy_file(QOR_STYLE_RESOURCES "/7213-light-default.sec", styles + "mine.sec");
    std::filesystem::copy_file(QOR_STYLE_RESOURCES "/7212-dark-default.sec", styles + "other.sec");
    qorlan.Profile().SetString("Settings", "ConfigDir", styles);
    qorlan.Profile().SetString("Settings", "EditStyle", "other");
    test::WriteFileBytes(qorlan.Home() + "styled.s", "  nop\r\n");
    QOR_START_QORLAN(qorlan, {qorlan.Home() + "styled.s"});
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.MenuEnabled(cmd::FileSave); }));
    qorlan.OpenMenu("View");
    EXPECT_FALSE(qorlan.MenuChecked(7270)); // mine
    EXPECT_TRUE(qorlan.MenuChecked(7271));  // other
    EXPECT_FALSE(qorlan.MenuChecked(7202)); // Light Default
}

} // namespace
} // namespace qor
