// The ESC poll of a running outside program: ESC is seen once, other keys pressed meanwhile
// never reach the window that has the focus.
#include "WxTestApp.h"

#include "platform/wx/WxPrompt.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace qor;

TEST(WxAbortPoll, SeesEscOnceAndDiscardsOtherKeys) {
    QOR_REQUIRE_WX();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Abort poll", wxDefaultPosition, wxSize(400, 300));
    auto* text = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    WxPrompt prompt(frame);
    frame->Show();
    frame->Raise();
    text->SetFocus();
    wxStopWatch watch;
    while (watch.Time() < 300)
        wxTheApp->Yield();

    bool seen = false;
    // Another program on the display may hold the focus for a moment: a few tries.
    for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
        frame->Raise();
        text->SetFocus();
        wxTheApp->Yield();
        wxUIActionSimulator sim;
        sim.Char('a');
        sim.Char(WXK_ESCAPE);
        watch.Start();
        while (!seen && watch.Time() < 1000)
            seen = prompt.CheckUserAbort();
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(prompt.CheckUserAbort());
    EXPECT_EQ(text->GetValue(), "");
    EXPECT_FALSE(prompt.CancelRequested());
    frame->Destroy();
    wxTheApp->Yield();
}
