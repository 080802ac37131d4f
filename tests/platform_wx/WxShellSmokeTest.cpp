// One real frame under Xvfb: panes around the document notebook, two tabs opened and closed,
// and menu commands reaching the active view through the router.
#include "WxTestApp.h"

#include "platform/CommandRouter.h"
#include "platform/wx/WxCommandBridge.h"
#include "platform/wx/WxCommandIds.h"
#include "platform/wx/WxDocumentRegistry.h"
#include "platform/wx/WxMenuBuilder.h"
#include "platform/wx/WxPalette.h"
#include "platform/wx/WxPaneHost.h"
#include "platform/wx/WxPrompt.h"
#include "platform/wx/WxTimerHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

using namespace qor;

namespace {

constexpr CommandId CopyId = 57634;        // Edit > Copy
constexpr CommandId StartTargetId = 32774; // Debug > Start Target

// A page that is both a window for the notebook and a command target for the router, so one object
// is handed over in both roles. Each Copy it runs appends its own name to the log, which shows
// afterwards which view was reached and in what order. The log is held by reference and must
// outlive the view.
class TestView : public wxPanel, public CommandTarget {
public:
    TestView(wxWindow* parent, std::string name, std::string& log) : wxPanel(parent), name_(std::move(name)) {
        Commands().On(CopyId, [this, &log](CommandId) { log += name_ + ":copy "; });
    }

private:
    std::string name_;
};

// Builds the menu event by hand and has the frame process it before returning, so the log can be
// checked straight after the call. The id goes through ToWxId because the command bridge works
// with wx ids. The result tells whether a handler took the event.
bool SendMenu(wxFrame* frame, CommandId id) {
    wxCommandEvent event(wxEVT_MENU, ToWxId(id));
    event.SetEventObject(frame);
    return frame->ProcessWindowEvent(event);
}

} // namespace

TEST(WxCommandIds, EveryRoutedIdHasAWxFormAndBack) {
    const CommandId ids[] = {191,   5000,  6855,  7017,  13019, 24575, 32768, 32774,
                             32923, 36863, 57344, 57600, 57665, 59393, 61438};
    // Going to the wx id and back must lose nothing, and the wx id must lie in 1 to 32766.
    for (CommandId id : ids) {
        int wxId = ToWxId(id);
        EXPECT_TRUE(wxId >= 1 && wxId < 0x7FFF) << id;
        EXPECT_EQ(FromWxId(wxId), id) << id;
    }
    // These ids sit next to the routed ranges: 24575 has a wx form but 24576 has none, 36863 has
    // one but 36864 has none, and 57344 has one but 57343 has none.
    for (CommandId id : {0u, 24576u, 32767u, 36864u, 57343u, 61439u, 65535u})
        EXPECT_EQ(ToWxId(id), WxNoCommandId) << id;
    // Wx ids that stand for no command come back as 0, whether negative or just past the upper
    // limit.
    EXPECT_EQ(FromWxId(-5), 0u);
    EXPECT_EQ(FromWxId(32767), 0u);
}

TEST(WxShell, FrameWithPanesTabsAndRouting) {
    QOR_REQUIRE_WX();
    std::string log;
    bool sessionActive = true;
    CommandRouter router;
    CommandTarget frameTarget, app;
    frameTarget.Commands().On(StartTargetId, [&](CommandId) { log += "frame:start "; });
    frameTarget.Commands().Update(StartTargetId, [&](CommandUi& ui) { ui.SetCheck(sessionActive ? 1 : 0); });
    router.SetFrame(&frameTarget);
    router.SetApplication(&app);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Qorlan", wxDefaultPosition, wxSize(800, 600));
    std::vector<std::string> refused;
    wxMenuBar* menus =
        BuildMenuBar({MenuPopup("&Edit", {MenuCommand(CopyId, "&Copy\tCtrl+C"), MenuSeparator(),
                                          MenuCommand(7017, "F&ind Next\tF3")}),
                      MenuPopup("&Debug", {MenuCheck(StartTargetId, "Start &Target"), MenuCommand(32788, "&Go\tF5")})},
                     refused);
    EXPECT_TRUE(refused.empty());
    frame->SetMenuBar(menus);
    // Two entries are refused for different reasons: "Ctrl+NoSuchKey" names no key, while the
    // second "F4" is a good key whose command 32767 has no wx form. The list holds the key texts
    // in table order.
    frame->SetAcceleratorTable(BuildAcceleratorTable(
        {{"F4", 32874}, {"Ctrl+Shift+Tab", 32873}, {"Ctrl+NoSuchKey", 1}, {"F4", 32767}}, refused));
    EXPECT_EQ(refused, (std::vector<std::string>{"Ctrl+NoSuchKey", "F4"}));
    wxMenuItem* copy = menus->FindItem(ToWxId(CopyId));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetItemLabelText(), "Copy");
    // GetAccel returns a new object that the caller owns.
    std::unique_ptr<wxAcceleratorEntry> accel(copy->GetAccel());
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->GetKeyCode(), 'C');
    EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);
    frame->CreateStatusBar();
    {
        // The bridge, pane host and registry live in this inner scope so that they are gone before
        // the frame they were given is destroyed.
        WxCommandBridge bridge(frame, router);
        WxPaneHost panes(frame);
        WxDocumentRegistry documents(frame, router);
        panes.SetCentre(documents.Notebook());
        ASSERT_TRUE(
            panes.AddPane("Output", new wxTextCtrl(frame, wxID_ANY, "Build output"), "Output", PaneDock::Bottom));
        ASSERT_TRUE(panes.AddPane("Project", new wxTextCtrl(frame, wxID_ANY), "Project / Debug", PaneDock::Left));
        // A pane name can be used once; the second "Output" is turned down even with another
        // window and dock side.
        EXPECT_FALSE(panes.AddPane("Output", new wxTextCtrl(frame, wxID_ANY), "again", PaneDock::Right));
        ApplyVisualStyle(7, panes, documents);
        frame->Show();

        auto* first = new TestView(documents.Notebook(), "first", log);
        auto* second = new TestView(documents.Notebook(), "second", log);
        documents.Open(first, first, "main.s");
        // The title holds a single byte above ASCII that is not valid UTF-8. The page opened last
        // becomes the active one.
        documents.Open(second, second, "lib\xE4.c");
        EXPECT_EQ(documents.Count(), 2u);
        EXPECT_EQ(documents.ActivePage(), static_cast<wxWindow*>(second));
        EXPECT_EQ(router.ActiveView(), static_cast<CommandTarget*>(second));

        // Coloured tabs: a colour of its own for each tab, none while off.
        EXPECT_FALSE(documents.TabColour(first));
        documents.SetColouredTabs(true);
        ASSERT_TRUE(documents.TabColour(first) && documents.TabColour(second));
        EXPECT_NE(*documents.TabColour(first), *documents.TabColour(second));
        EXPECT_FALSE(documents.TabColour(frame));
        documents.SetColouredTabs(false);
        EXPECT_FALSE(documents.TabColour(second));

        // A tab's close button asks first; a refusal vetoes the close.
        std::vector<wxWindow*> asked;
        documents.canClose = [&](wxWindow* page) {
            asked.push_back(page);
            return false;
        };
        // Stands in for a click on the close button of tab 0, the first view. The event is
        // processed at once, so its veto can be read back from the same object.
        wxAuiNotebookEvent closeClick(wxEVT_AUINOTEBOOK_PAGE_CLOSE, documents.Notebook()->GetId());
        closeClick.SetSelection(0);
        closeClick.SetEventObject(documents.Notebook());
        documents.Notebook()->ProcessWindowEvent(closeClick);
        EXPECT_EQ(asked, std::vector<wxWindow*>{first});
        EXPECT_FALSE(closeClick.IsAllowed());
        documents.canClose = nullptr;

        // The menu command goes to the active view; after switching tabs, to the other view.
        EXPECT_TRUE(SendMenu(frame, CopyId));
        // Copy ran in the second view while that was active and now runs in the first. Neither
        // view handles Start Target, so that command falls through to the frame's target.
        documents.Activate(first);
        EXPECT_TRUE(SendMenu(frame, CopyId));
        EXPECT_TRUE(SendMenu(frame, StartTargetId));
        EXPECT_EQ(log, "second:copy first:copy frame:start ");

        // Menu states come from the router.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        // Refreshes the items through update events. Start Target gets its check mark because
        // sessionActive is still true.
        menus->UpdateMenus();
        EXPECT_TRUE(menus->IsEnabled(ToWxId(CopyId)));
        EXPECT_TRUE(menus->IsChecked(ToWxId(StartTargetId)));

        // Status text and progress of long operations.
        auto* gauge = new wxGauge(frame->GetStatusBar(), wxID_ANY, 100);
        WxPrompt prompt(frame, 0, gauge);
        prompt.SetStatusText("Building Kyv program...");
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Building Kyv program...");
        // The gauge starts at zero, so positions are shifted by the lower bound: 15 in the range
        // 10 to 20 shows as 5, and 30 is held at the end of the range, 10.
        prompt.SetProgressRange(10, 20);
        prompt.SetProgressPosition(15);
        EXPECT_EQ(gauge->GetValue(), 5);
        prompt.SetProgressPosition(30);
        EXPECT_EQ(gauge->GetValue(), 10);
        EXPECT_FALSE(prompt.CancelRequested());
        prompt.RequestCancel();
        EXPECT_TRUE(prompt.CancelRequested());

        // Panes toggle as the View commands need.
        EXPECT_TRUE(panes.IsShown("Output"));
        EXPECT_TRUE(panes.Toggle("Output"));
        EXPECT_FALSE(panes.IsShown("Output"));
        // Saved while the output pane is hidden. The pane is then shown again, so that loading
        // this layout has a visible change to undo.
        std::string layout = panes.SaveLayout();
        EXPECT_TRUE(panes.Toggle("Output"));
        EXPECT_TRUE(panes.LoadLayout(layout));
        EXPECT_FALSE(panes.IsShown("Output"));
        // A layout text spoilt in the profile never takes a pane away.
        for (const char* spoilt :
             {"", "layout1|name=Output;state=0|", "layout2|name=Output;dir=abc;state=x|", "layout2|name=Output",
              "layout2|dock_size(5,0,0)=|", "layout2|name=Nobody;state=1|"}) {
            // The result is ignored on purpose: a text may be accepted or refused, as long as both
            // panes are still there afterwards.
            panes.LoadLayout(spoilt);
            EXPECT_TRUE(panes.HasPane("Output")) << spoilt;
            EXPECT_TRUE(panes.HasPane("Project")) << spoilt;
        }
        EXPECT_TRUE(panes.LoadLayout(layout));

        // Closing both tabs leaves no active view: the view's command is disabled and not run.
        EXPECT_TRUE(documents.Close(first));
        EXPECT_EQ(router.ActiveView(), static_cast<CommandTarget*>(second));
        EXPECT_TRUE(documents.Close(second));
        // Closing a page that is no longer open reports false.
        EXPECT_FALSE(documents.Close(second));
        EXPECT_EQ(documents.Count(), 0u);
        EXPECT_EQ(router.ActiveView(), nullptr);
        log.clear();
        SendMenu(frame, CopyId);
        EXPECT_EQ(log, "");
        menus->UpdateMenus();
        EXPECT_FALSE(menus->IsEnabled(ToWxId(CopyId)));
        sessionActive = false;
    }
    frame->Destroy();
    // Destroy only schedules a top-level window for deletion; processing the pending events
    // carries it out before the test ends.
    wxTheApp->ProcessPendingEvents();
}

TEST(WxShell, TimerHostTicksAndPosts) {
    QOR_REQUIRE_WX();
    WxTimerHost host;
    // Only the address matters: together with the number 1 it identifies the timer when it is set,
    // killed and queried.
    int owner = 0;
    int ticks = 0;
    bool posted = false;
    wxEventLoop loop;
    host.Post([&] { posted = true; });
    host.SetTimer(&owner, 1, 10, [&] {
        // The third tick kills the timer from inside its own callback and then leaves the loop, so
        // a count of exactly 3 also shows that no further tick came.
        if (++ticks == 3) {
            host.KillTimer(&owner, 1);
            loop.Exit();
        }
    });
    wxTimer guard; // ends the loop should the timer never fire
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    // After five seconds the loop ends anyway, and the checks below fail instead of the test
    // hanging.
    guard.StartOnce(5000);
    loop.Run();
    EXPECT_TRUE(posted);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(host.IsTimerSet(&owner, 1));
}
