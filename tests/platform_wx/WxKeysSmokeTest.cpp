// The programs' own key bindings reach their commands although GTK claims some of them (F10
// opens the menu bar, Ctrl+A selects all in a text field).
#include "WxTestApp.h"

#include "platform/CommandRouter.h"
#include "platform/wx/WxCommandBridge.h"
#include "platform/wx/WxMenuBuilder.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using namespace qor;

namespace {

// Presses the key in a frame whose focus is on `focus` (a plain panel, an editable text, a
// notebook) and gives back the commands that ran.
std::string PressIn(const char* focus, int key, int modifiers) {
    std::string log;
    CommandRouter router;
    CommandTarget frameTarget;
    frameTarget.Commands().On(32787, [&](CommandId) { log += "step-over "; });
    frameTarget.Commands().On(32849, [&](CommandId) { log += "goto-tag-a "; });
    frameTarget.Commands().On(32872, [&](CommandId) { log += "navigator "; });
    router.SetFrame(&frameTarget);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Keys", wxDefaultPosition, wxSize(400, 300));
    std::vector<std::string> refused;
    frame->SetMenuBar(BuildMenuBar({MenuPopup("&Debug", {MenuCommand(32787, "Step &over\tF10")}),
                                    MenuPopup("&View", {MenuCommand(32849, "Goto TAG A\tCtrl+A")})},
                                   refused));
    frame->SetAcceleratorTable(BuildAcceleratorTable({{"Ctrl+Tab", 32872}}, refused));
    wxWindow* target = nullptr;
    if (std::string(focus) == "text") {
        target = new wxTextCtrl(frame, wxID_ANY, "some text", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    } else if (std::string(focus) == "notebook") {
        auto* book = new wxAuiNotebook(frame);
        book->AddPage(new wxPanel(book), "a");
        book->AddPage(new wxTextCtrl(book, wxID_ANY, "b", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE), "b", true);
        target = book->GetPage(1);
    } else {
        target = new wxPanel(frame);
    }
    {
        WxCommandBridge bridge(frame, router);
        bridge.ClaimKeys({{"Ctrl+A", 32849}}, refused);
        frame->Show();
        frame->Raise();
        target->SetFocus();
        wxStopWatch watch;
        while (watch.Time() < 300)
            wxTheApp->Yield();
        // Another program on the display may hold the focus for a moment: a few tries.
        for (int attempt = 0; attempt < 3 && log.empty(); ++attempt) {
            frame->Raise();
            target->SetFocus();
            wxTheApp->Yield();
            wxUIActionSimulator sim;
            sim.Char(key, modifiers);
            watch.Start();
            while (log.empty() && watch.Time() < 1000)
                wxTheApp->Yield();
        }
    }
    frame->Destroy();
    wxTheApp->Yield();
    return log;
}

} // namespace

TEST(WxKeys, PartBindingsWinOverGtk) {
    QOR_REQUIRE_WX();
    EXPECT_EQ(PressIn("panel", WXK_F10, wxMOD_NONE), "step-over ");
    EXPECT_EQ(PressIn("text", WXK_F10, wxMOD_NONE), "step-over ");
    EXPECT_EQ(PressIn("panel", 'a', wxMOD_CONTROL), "goto-tag-a ");
    EXPECT_EQ(PressIn("text", 'a', wxMOD_CONTROL), "goto-tag-a ");
    EXPECT_EQ(PressIn("notebook", WXK_TAB, wxMOD_CONTROL), "navigator ");
}
