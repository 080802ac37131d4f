// A text drag on a real display: a press on a text control starts the drag of its selection,
// Escape cancels it, and the control keeps its text.
#include "WxTestApp.h"

#include "debugviews/wx/TextDragSource.h"
#include "platform/wx/WxText.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

using namespace qor;

namespace {

TEST(TextDragSource, StartsADragOnATextControlAndCancelsIt) {
    QOR_REQUIRE_WX();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Text drag");
    auto* text = new wxTextCtrl(frame, wxID_ANY, ToWx("caf\xE9 to drag"), wxDefaultPosition, wxSize(300, 30));
    frame->SetClientSize(320, 60);
    frame->Show();
    test::SettleWx(100);
    text->SetFocus();
    text->SetSelection(0, 4);
    const std::string bytes = FromWx(text->GetValue());
    SelectedTextDrag drag(bytes, 0, 4);
    EXPECT_EQ(drag.DragBytes(), "caf\xE9");

    // Escape while the drag loop runs; should it not end the drag, the button goes up a while
    // later, so that the test never waits for a drag that does not end.
    wxTimer escape, release;
    bool escapeSent = false, released = false;
    escape.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        escapeSent = true;
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
    });
    release.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        released = true;
        wxUIActionSimulator().MouseUp();
    });

    int drags = 0;
    bool result = false;
    bool endedByEscape = false;
    text->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) {
        if (drags++ > 0)
            return;
        escape.StartOnce(300);
        release.StartOnce(3000);
        result = RunDragDrop(text, drag);
        // The loop ran until the Escape, not past it to the release.
        endedByEscape = escapeSent && !released;
    });

    wxUIActionSimulator sim;
    sim.MouseMove(text->ClientToScreen(wxPoint(20, 15)));
    test::SettleWx(50);
    sim.MouseDown();
    wxStopWatch watch;
    while (drags == 0 && watch.Time() < 2000)
        test::SettleWx(20);
    sim.MouseUp();
    test::SettleWx(200);

    EXPECT_EQ(drags, 1);
    EXPECT_TRUE(result);
    EXPECT_TRUE(endedByEscape);
    EXPECT_EQ(FromWx(text->GetValue()), "caf\xE9 to drag");
    escape.Stop();
    release.Stop();
    frame->Destroy();
    test::SettleWx(50);
}

} // namespace
