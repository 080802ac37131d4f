// The output pane of an assembler project in a frame on a real display: the project's files and
// symbols, its tabs switched through the tab strip, a double click that opens a build line's
// place, and a picture of the Build tab.
#include "WxTestApp.h"

#include "asm/object/ProgramSymbolDirectory.h"
#include "debugviews/WatchTreeModel.h"
#include "debugviews/wx/CWatchN.h"
#include "platform/FileChooser.h"
#include "platform/wx/WxScreenshot.h"
#include "tests/debug/support/DebuggerCommandDoubles.h"
#include "tests/debugviews/support/ProjectPaneDoubles.h"
#include "tests/platform/support/ScriptedFileChooser.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace qor;

namespace {

// Builds a two-module project from test doubles, puts the real pane in a frame and follows it from
// both sides. First the model drives the controls, through filled symbols, build lines and a tab
// change; then events on the controls drive the model. Each change is followed by a run of the
// event loop before the controls are read, except the double click, which is handled on the spot.
TEST(AsmOutputPaneGui, ShowsTheProjectAndSwitchesTabs) {
    QOR_REQUIRE_WX();
    test::PaneHost host;
    host.folder = "/projects/demo/";
    host.name = "demo";
    ProgramSymbolDirectory symbols;
    ProgramModuleRef kyv = symbols.AddModule("/projects/demo/demo.s", 0, 0, false, false, "", -1, 0);
    kyv.AddSymbol("START", 0x100, 1, 0);
    // This value comes back below as the four hex digits "0012" in the xdata field.
    kyv.AddSymbol("XDATAPAGE", 0x12, 3, 1);
    symbols.AddModule("/projects/demo/fir.wyx", 2, 0, false, true, "FIR", 0x300, 8).AddSymbol("LOOP", 0, 0, 0);
    test::PaneDocuments documents;
    test::RecordingSourceViews views;
    ScriptedPrompt prompt;
    ProjectPaneModel model({host, symbols, documents, views, prompt});
    DebugInfo info;
    WatchEnvironment env(info);
    WatchTreeModel watch1(env, true), watch2(env, true);
    model.SetWatchLists(&watch1, &watch2);
    test::ScriptedFileChooser chooser;

    // The windows are created with plain new because wxWidgets owns them: the frame deletes its
    // child pane and its sizer.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Qorlan", wxDefaultPosition, wxSize(720, 360));
    auto* pane = new CWatchN(frame, model, watch1, watch2, chooser);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pane, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    model.FillProjectSymbols();
    test::SettleWx(100);

    auto* list = dynamic_cast<wxListBox*>(pane->FindWindow(CWatchN::ListBoxId));
    auto* tabs = dynamic_cast<wxNotebook*>(pane->FindWindow(CWatchN::TabsId));
    auto* symbolBox = dynamic_cast<wxChoice*>(pane->FindWindow(CWatchN::SymbolsId));
    auto* xdata = dynamic_cast<wxTextCtrl*>(pane->FindWindow(CWatchN::XdataValueId));
    // A cast gives null when the id is missing or belongs to another kind of control, so this
    // stops the test before the pointers are used.
    ASSERT_TRUE(list && tabs && symbolBox && xdata);
    EXPECT_EQ(tabs->GetPageCount(), 4u);
    EXPECT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetString(0), "demo.s");
    // START and XDATAPAGE from the first module and LOOP from the second; the last is listed with
    // its module name in front.
    EXPECT_EQ(symbolBox->GetCount(), 3u);
    EXPECT_EQ(symbolBox->GetString(2), "FIR:LOOP");
    EXPECT_EQ(xdata->GetValue(), "0012");

    model.SetBuildLines({"Assembling demo.s", "!E /projects/demo/demo.s(3): unknown mnemonic"});
    model.ShowBuildTab();
    test::SettleWx(50);
    EXPECT_EQ(tabs->GetSelection(), 1);
    ASSERT_EQ(list->GetCount(), 2u);
    // The project folder is cut from the shown line only: the double click below still opens the
    // full path.
    EXPECT_EQ(list->GetString(1), "!E demo.s(3): unknown mnemonic");
    // The event is built by hand, with the row in its integer, and ProcessEvent returns after the
    // handlers have run, so the recorded calls can be compared at once.
    wxCommandEvent click(wxEVT_LISTBOX_DCLICK, CWatchN::ListBoxId);
    click.SetEventObject(list);
    click.SetInt(1);
    list->GetEventHandler()->ProcessEvent(click);
    // The message counts lines from one and the view call from zero, so "(3)" becomes 2.
    EXPECT_EQ(views.calls, (std::vector<std::string>{"OpenDocumentFile /projects/demo/demo.s", "ShowLocatedLine 2"}));

    // The tab strip switches to the watch lists and back.
    tabs->SetSelection(2);
    // SetSelection sends the page change events that a click on the tab would, which is how the
    // model hears of the switch.
    test::SettleWx(50);
    EXPECT_EQ(model.CurrentTab(), ProjectPaneModel::WatchTab);
    EXPECT_FALSE(list->IsShown());
    // IsShownOnScreen also needs every parent to be shown, so this proves more than the list's own
    // flag.
    EXPECT_TRUE(pane->FindWindow(CWatchN::Watch2Id)->IsShownOnScreen());
    tabs->SetSelection(1);
    test::SettleWx(100);
    EXPECT_TRUE(list->IsShown());

    std::string error;
    // Taken after the return to the Build tab and before the frame goes, so the picture holds the
    // build lines.
    EXPECT_TRUE(SaveWindowScreenshot(frame, test::ScratchRoot() + "asm-output-pane.png", error)) << error;
    // Destroy only queues a top-level window for deletion; the run of the event loop after it lets
    // the pane go while the model, watch lists and chooser it was given still exist.
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace
