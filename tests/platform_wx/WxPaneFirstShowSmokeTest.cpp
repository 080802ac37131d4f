// What a pane shows is made once, when the pane first shows, whichever way it comes: Show,
// Toggle, a saved layout that has it shown, or a pane shown already when the maker is set. A
// pane that is hidden or shown again makes nothing more, and one never shown makes nothing.
#include "WxTestApp.h"

#include "platform/wx/WxPaneHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace qor;

namespace {

struct TwoPaneFrame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "panes", wxPoint(0, 0), wxSize(800, 600));
    WxPaneHost panes{frame};

    TwoPaneFrame() {
        panes.SetCentre(new wxPanel(frame));
        panes.AddPane("Output", new wxPanel(frame), "Output", PaneDock::Bottom);
        panes.AddPane("Registers", new wxPanel(frame), "Registers", PaneDock::Right);
        panes.Show("Output", false);
        panes.Show("Registers", false);
        frame->Show();
        test::SettleWx(50);
    }
    ~TwoPaneFrame() {
        frame->Destroy();
        test::SettleWx(50);
    }
};

} // namespace

TEST(WxPaneFirstShow, EveryRouteToAShownPaneMakesItsContentOnce) {
    QOR_REQUIRE_WX();
    // The layout of a frame that closed with the output pane shown.
    std::string shownLayout;
    {
        TwoPaneFrame closed;
        closed.panes.Show("Output", true);
        shownLayout = closed.panes.SaveLayout();
    }
    struct Route {
        const char* name;
        bool shownBeforeMaker;
        std::function<void(WxPaneHost&)> show;
    } routes[] = {
        {"Show", false, [](WxPaneHost& panes) { panes.Show("Output", true); }},
        {"Toggle", false, [](WxPaneHost& panes) { panes.Toggle("Output"); }},
        {"layout", false, [&shownLayout](WxPaneHost& panes) { ASSERT_TRUE(panes.LoadLayout(shownLayout)); }},
        {"shown already", true, [](WxPaneHost& panes) { panes.Show("Output", true); }},
    };
    for (const Route& route : routes) {
        TwoPaneFrame f;
        if (route.shownBeforeMaker) {
            f.panes.Show("Output", true);
        }
        int made = 0, otherMade = 0;
        bool shownWhenMade = true;
        f.panes.MakeOnFirstShow("Output", [&] {
            ++made;
            shownWhenMade = f.panes.IsShown("Output");
        });
        f.panes.MakeOnFirstShow("Registers", [&] { ++otherMade; });
        f.panes.Show("Output", false);
        EXPECT_EQ(made, route.shownBeforeMaker ? 1 : 0) << route.name;
        route.show(f.panes);
        EXPECT_EQ(made, 1) << route.name;
        EXPECT_TRUE(f.panes.IsShown("Output")) << route.name;
        if (!route.shownBeforeMaker && std::string(route.name) != "layout") {
            EXPECT_FALSE(shownWhenMade) << route.name << ": made only after the pane showed";
        }
        f.panes.Show("Output", false);
        f.panes.Toggle("Output");
        EXPECT_EQ(made, 1) << route.name;
        EXPECT_EQ(otherMade, 0) << route.name << ": a pane never shown makes nothing";
    }
}
