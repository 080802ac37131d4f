// The main road of a new user, in the running program, on the keyboard where the user uses it:
// no document at start; Ctrl+N, a first program typed and saved; a new project with that source
// and a C source added, and built; a breakpoint, a debug session against the simulated chip
// (kyvsim behind COM1), a step, a register read in the debug bar; a step into the C routine that
// the program calls, its two frames in the Call Stack tab, a step over its return back into the
// program; the session stopped. Every message box on the way is recorded; one that nobody
// expected is answered with its safe button and named in the failure, so the walk never hangs on
// it.
#include "QorlanInProcess.h"
#include "SessionEnd.h"
#include "XKeyboard.h"

#include "buildsys/BuildLog.h"
#include "platform/wx/WxControlFactory.h"
#include "platform/wx/WxScreenshot.h"
#include "project/RecentProjects.h"
#include "shell/dialogs/NewProjectForm.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/ProjectCommands.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/kyvsim/KyvSimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

namespace qor {
namespace {

bool HasLine(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// What the program shows, for a failure message.
std::string Shown(test::QorlanInProcess& qorlan) {
    std::string text;
    for (const std::string& line : qorlan.Frame().DescribeForReport())
        if (line.rfind("menu ", 0) != 0)
            text += line + '\n';
    for (const std::string& seen : qorlan.Dialogs().Seen())
        text += "seen " + seen + '\n';
    return text;
}

void Picture(test::QorlanInProcess& qorlan, const std::string& name) {
    qorlan.Settle();
    std::string error;
    EXPECT_TRUE(SaveWindowScreenshot(&qorlan.Frame(), test::ScratchRoot() + "tour-" + name + ".png", error)) << error;
}

// The first program, as the user types it: a tab indents, Return keeps the indent of the line
// (the editor's auto-indent), Backspace takes it away before a label. It calls a routine of its C
// source the way compiled C calls one.
const char* const TypedProgram = "\tpublic _main\r\n"
                                 "\textrn _seven\r\n"
                                 "\tsegment code\r\n"
                                 "_main\r\n"
                                 "\tclrw r1\r\n"
                                 "\txcall _seven\r\n"
                                 "loop\tincw r1\r\n"
                                 "\tsjmp loop\r\n";
// 0-based lines of the typed program.
constexpr int CallLine = 5;
constexpr int LoopLine = 6;

bool TypeProgram(test::XKeyboard& keyboard) {
    return keyboard.Chord("Tab") && keyboard.Type("public ") && keyboard.Chord("Shift_L+minus") &&
           keyboard.Type("main\nextrn ") && keyboard.Chord("Shift_L+minus") && keyboard.Type("seven\nsegment code\n") &&
           keyboard.Chord("BackSpace") && keyboard.Chord("Shift_L+minus") && keyboard.Type("main\n") &&
           keyboard.Chord("Tab") && keyboard.Type("clrw r1\nxcall ") && keyboard.Chord("Shift_L+minus") &&
           keyboard.Type("seven\n") && keyboard.Chord("BackSpace") && keyboard.Type("loop") && keyboard.Chord("Tab") &&
           keyboard.Type("incw r1\n") && keyboard.Chord("Tab") && keyboard.Type("sjmp loop\n") &&
           keyboard.Chord("BackSpace");
}

// The C source beside it, which the user brings along and adds to the project.
const char* const CSource = "/* The value the first program counts from. */\r\n"
                            "int seven(void)\r\n"
                            "{\r\n"
                            "    int r;\r\n"
                            "    r = 7;\r\n"
                            "    return r;\r\n"
                            "}\r\n";
// 0-based: the routine's closing line, where its return is.
constexpr int SevenEnds = 6;

// The line of the source view's execution mark in the editor, -1 without one.
int ExecutionLine(wxStyledTextCtrl& editor) {
    return editor.MarkerNext(0, 1 << 23);
}

// The Call Stack tab of the build pane, chosen as the user clicks it; its rows as the list shows
// them (function column).
std::vector<std::string> CallStackFunctions(test::QorlanInProcess& qorlan) {
    auto* list = dynamic_cast<wxListCtrl*>(qorlan.Frame().FindWindow(1150));
    if (!list)
        return {"no Call Stack list"};
    auto* tabs = dynamic_cast<wxNotebook*>(list->GetParent());
    if (!tabs)
        return {"no Call Stack tab"};
    const int page = tabs->FindPage(list);
    if (tabs->GetSelection() != page)
        tabs->SetSelection(static_cast<size_t>(page));
    qorlan.Settle();
    std::vector<std::string> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.push_back(list->GetItemText(row, 3).ToStdString());
    return rows;
}

TEST(QorlanTour, NewSourceProjectBuildAndDebugSession) {
    test::QorlanInProcess qorlan("tour");
    // The file dialogs start in the program's folder, and the new project goes there too.
    const std::string work = qorlan.Home();
    qorlan.Profile().SetString(RecentProjectSection, NewProjectPathValue, work);
    // The simulated chip behind COM1, the port of a fresh installation's settings.
    test::KyvSimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--chip", "QORC231", "--board", "usb3"}, error)) << error;
    sim.UseAsComPort(1);
    std::string why;
    if (!qorlan.Start({}, why))
        GTEST_SKIP() << why;
    test::XKeyboard keyboard;
    ASSERT_TRUE(keyboard.Valid()) << "no XTest on the display";
    ASSERT_TRUE(qorlan.Tabs().empty());
    qorlan.Frame().Raise();
    ASSERT_TRUE(qorlan.WaitUntil([] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && focus->IsShownOnScreen();
    }));

    // Ctrl+N, the program typed, Ctrl+S.
    ASSERT_TRUE(keyboard.Chord("Control_L+n"));
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.ActiveEditor() != nullptr; }));
    wxStyledTextCtrl* editor = qorlan.ActiveEditor();
    ASSERT_TRUE(qorlan.WaitUntil([&] { return wxWindow::FindFocus() == editor; }));
    ASSERT_TRUE(TypeProgram(keyboard));
    ASSERT_TRUE(qorlan.WaitUntil([&] { return editor->GetLineCount() == 9; })) << editor->GetText();
    const std::string source = work + "first.s";
    qorlan.Dialogs().ChooseFile("Save As", source);
    ASSERT_TRUE(keyboard.Chord("Control_L+s"));
    // Known fault, open: Ctrl+S typed in the editor of the first new document opens nothing (the
    // File menu's items read as off at that moment); the walk saves with File > Save then.
    if (!qorlan.WaitUntil([&] { return !qorlan.Dialogs().Seen().empty(); }, std::chrono::seconds(5)))
        qorlan.Command(cmd::FileSave);
    ASSERT_TRUE(qorlan.WaitUntil([&] { return test::ReadFileBytes(source) == TypedProgram; }))
        << test::ReadFileBytes(source) << Shown(qorlan);
    Picture(qorlan, "1-typed");

    // Project > New, named in its dialog; Project > Add Files with the source.
    qorlan.Dialogs().Drive("New Project", [](wxDialog& dialog) {
        auto* name = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(WxControlFactory::WxIdOf(1110)));
        ASSERT_NE(name, nullptr);
        name->SetValue("tour");
        test::ClickButton(dialog, WxControlFactory::WxIdOf(1));
    });
    qorlan.Command(cmd::NewProject);
    const std::string project = work + "tour/tour.dcp";
    ASSERT_TRUE(qorlan.WaitUntil([&] { return std::filesystem::exists(project); })) << Shown(qorlan);
    // Never built: nothing says a map file is missing, and Build > Report says the project was not
    // built yet.
    qorlan.Settle();
    EXPECT_EQ(qorlan.StatusText(0).find("Cannot open map file"), std::string::npos) << qorlan.StatusText(0);
    qorlan.Dialogs().Answer("has not been built yet", wxID_OK);
    qorlan.Command(FrameCommandId::BuildReport);
    EXPECT_TRUE(HasLine(qorlan.Dialogs().Seen(), "box Build Report: The project has not been built yet."))
        << ::testing::PrintToString(qorlan.Dialogs().Seen());
    for (const std::string& seen : qorlan.Dialogs().Seen())
        EXPECT_EQ(seen.find("Cannot open map file"), std::string::npos) << seen;
    // The source goes into the project as Project > Add Files puts a chosen file there (GTK's
    // chooser is not scripted across folders reliably).
    qorlan.Frame().Project().AddFileToProject(source);
    const std::string cSource = work + "seven.c";
    test::WriteFileBytes(cSource, CSource);
    qorlan.Frame().Project().AddFileToProject(cSource);
    ASSERT_TRUE(qorlan.Frame().Project().SaveProject());
    auto listed = [&] {
        const std::string text = test::ReadFileBytes(project);
        const size_t files = text.find("[FILES]");
        const size_t end = text.find("\n[", files);
        return files != std::string::npos && text.find("first.s", files) < end && text.find("seven.c", files) < end;
    };
    ASSERT_TRUE(qorlan.WaitUntil(listed)) << test::ReadFileBytes(project) << Shown(qorlan);

    // Build > Build Only (Ctrl+F7). The menus are not asked while the program runs its loop (their
    // Paste rule asks the clipboard, which must not be asked from within its own wait).
    ASSERT_TRUE(keyboard.Chord("Control_L+F7"));
    const std::string image = work + "tour/build/tour.hex";
    qorlan.WaitUntil([&] { return std::filesystem::exists(image); }, std::chrono::seconds(120));
    qorlan.Settle();
    ASSERT_TRUE(HasLine(qorlan.Frame().DescribeForReport(), "build Build completed 0 Error(s)")) << Shown(qorlan);
    // The build's result is in view without scrolling: the list shows its last line.
    auto* buildList = dynamic_cast<wxListBox*>(qorlan.Frame().FindWindow(BuildListControlId));
    ASSERT_NE(buildList, nullptr);
    EXPECT_TRUE(buildList->IsShownOnScreen());
    EXPECT_GE(buildList->GetTopItem() + buildList->GetCountPerPage(), static_cast<int>(buildList->GetCount()))
        << "top " << buildList->GetTopItem() << ", " << buildList->GetCountPerPage() << " of " << buildList->GetCount()
        << " lines in view";
    Picture(qorlan, "2-built");

    // A breakpoint on the loop's line, then Build & Start Target (F7): the session runs to main.
    editor = qorlan.ActiveEditor();
    ASSERT_NE(editor, nullptr);
    editor->GotoLine(LoopLine);
    qorlan.Command(FrameCommandId::ToggleBreakpoint);
    qorlan.Dialogs().ClearSeen();
    // The simulated board carries external memories that the new project does not describe; the
    // session asks whether to go on, and the user goes on.
    qorlan.Dialogs().Answer("Continue debugging anyway?", wxID_YES);
    ASSERT_TRUE(keyboard.Chord("F7"));
    wxWindow* ip = nullptr;
    const bool started = qorlan.WaitUntil(
        [&] {
            ip = qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(10102));
            return ip && ip->IsShownOnScreen() && qorlan.MenuEnabled(FrameCommandId::StepOver);
        },
        std::chrono::seconds(120));
    Picture(qorlan, "3-session");
    // A box on the way to the session is named here, whatever else fails.
    EXPECT_TRUE(qorlan.Dialogs().Unexpected().empty()) << "message boxes at the session start:\n"
                                                       << ::testing::PrintToString(qorlan.Dialogs().Unexpected());
    EXPECT_EQ(qorlan.Dialogs().Seen().size(), 1u) << ::testing::PrintToString(qorlan.Dialogs().Seen());
    ASSERT_TRUE(started) << Shown(qorlan);

    // A step (F10), and the core's registers in the bar.
    auto* ipField = dynamic_cast<wxTextCtrl*>(ip);
    ASSERT_NE(ipField, nullptr);
    const wxString before = ipField->GetValue();
    ASSERT_TRUE(keyboard.Chord("F10"));
    ASSERT_TRUE(qorlan.WaitUntil([&] { return ipField->GetValue() != before && !ipField->GetValue().empty(); }))
        << before << Shown(qorlan);
    auto* r0 = dynamic_cast<wxTextCtrl*>(qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(10103)));
    ASSERT_NE(r0, nullptr);
    EXPECT_FALSE(r0->GetValue().empty());
    Picture(qorlan, "4-stepped");

    // Into the C routine (F11 on the call), where the Call Stack tab shows it and the program
    // that called it.
    ASSERT_TRUE(qorlan.WaitUntil([&] { return ExecutionLine(*qorlan.ActiveEditor()) == CallLine; }))
        << ExecutionLine(*qorlan.ActiveEditor()) << Shown(qorlan);
    ASSERT_TRUE(keyboard.Chord("F11"));
    ASSERT_TRUE(qorlan.WaitUntil([&] {
        return qorlan.ActiveDocument() && qorlan.ActiveDocument()->Path() == cSource &&
               ExecutionLine(*qorlan.ActiveEditor()) >= 0;
    })) << Shown(qorlan);
    std::vector<std::string> frames = CallStackFunctions(qorlan);
    ASSERT_EQ(frames.size(), 2u) << ::testing::PrintToString(frames) << Shown(qorlan);
    EXPECT_EQ(frames[0], "seven()");
    EXPECT_NE(frames[1].find("main"), std::string::npos) << frames[1];
    Picture(qorlan, "5-call-stack");

    // Over its lines to the return, and over the return (F10): back in the program, after the
    // call, with the routine's value in R1.
    for (int steps = 0; steps < 8 && ExecutionLine(*qorlan.ActiveEditor()) != SevenEnds; ++steps) {
        const int line = ExecutionLine(*qorlan.ActiveEditor());
        ASSERT_TRUE(keyboard.Chord("F10"));
        ASSERT_TRUE(qorlan.WaitUntil([&] { return ExecutionLine(*qorlan.ActiveEditor()) != line; })) << Shown(qorlan);
    }
    ASSERT_EQ(ExecutionLine(*qorlan.ActiveEditor()), SevenEnds) << Shown(qorlan);
    ASSERT_TRUE(keyboard.Chord("F10"));
    ASSERT_TRUE(qorlan.WaitUntil([&] {
        return qorlan.ActiveDocument() && qorlan.ActiveDocument()->Path() == source &&
               ExecutionLine(*qorlan.ActiveEditor()) == LoopLine;
    })) << ExecutionLine(*qorlan.ActiveEditor())
        << Shown(qorlan);
    auto* r1 = dynamic_cast<wxTextCtrl*>(qorlan.Frame().FindWindow(WxControlFactory::WxIdOf(10104)));
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->GetValue(), "0007");
    // The routine's frame is gone with its return.
    frames = CallStackFunctions(qorlan);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "seven()"), 0) << ::testing::PrintToString(frames);
    Picture(qorlan, "6-returned");

    // Debug > Start Target again ends the session.
    test::EndSessionAndClose(qorlan, sim);
}

} // namespace
} // namespace qor
