// A docked pane that the user made taller keeps that height when it is hidden and shown again,
// and after the layout has been saved and read back by a frame whose panes start hidden (as the
// IDE's do). wx drops a dock whose last pane is hidden and makes it anew from the panes' best
// sizes.
#include "WxTestApp.h"

#include "platform/wx/WxPaneHost.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace qor;

namespace {

struct PaneFrame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "panes", wxPoint(0, 0), wxSize(800, 600));
    WxPaneHost panes{frame};
    wxPanel* output = new wxPanel(frame);

    PaneFrame() {
        panes.SetCentre(new wxPanel(frame));
        panes.AddPane("Output", output, "Output", PaneDock::Bottom);
        frame->Show();
        test::SettleWx(100);
    }
    ~PaneFrame() {
        frame->Destroy();
        test::SettleWx(50);
    }
    int Height() const { return output->GetSize().y; }
};

} // namespace

TEST(WxPaneSize, ATallerPaneStaysTallWhenShownAgainAndAfterARestart) {
    QOR_REQUIRE_WX();
    std::string saved;
    {
        PaneFrame first;
        const int start = first.Height();
        // The user drags the sash: the bottom dock becomes 320 pixels high.
        const std::string dragged = std::regex_replace(first.panes.SaveLayout(),
                                                       std::regex(R"(dock_size\(3,0,0\)=\d+)"), "dock_size(3,0,0)=320");
        ASSERT_TRUE(first.panes.LoadLayout(dragged));
        test::SettleWx(50);
        const int tall = first.Height();
        ASSERT_GT(tall, start + 100) << dragged;

        first.panes.Show("Output", false);
        test::SettleWx(50);
        first.panes.Show("Output", true);
        test::SettleWx(50);
        EXPECT_NEAR(first.Height(), tall, 4);
        saved = first.panes.SaveLayout();
    }
    PaneFrame second;
    second.panes.Show("Output", false);
    ASSERT_TRUE(second.panes.LoadLayout(saved));
    second.panes.Show("Output", true);
    test::SettleWx(50);
    EXPECT_GT(second.Height(), 250) << saved;
}
