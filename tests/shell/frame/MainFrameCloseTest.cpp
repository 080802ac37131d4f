// Window placement at start and close, the close sequence and the status progress bar.
#include "shell/frame/MainFrameClose.h"
#include "shell/frame/MainFrameProgress.h"
#include "tests/shell/support/AppFakes.h"
#include "tests/shell/support/FakeBuildService.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

// These tests check the frame's window geometry and closing steps on plain values and recording
// fakes, without a real window. DecideStartPlacement reads the stored settings and may correct
// them, KeepWindowPlacement writes them back, and CloseMainFrame stores the placement while it
// ends the session and the project. StatusProgress returns the rectangles to paint, so its
// arithmetic can be compared directly. Settings hold a position and a size but ScreenRect holds
// four edges, so the expected values convert between the two.
const std::vector<ScreenRect> OneMonitor = {{0, 0, 1920, 1080}};

TEST(StartPlacement, ProfileRectangleAgainstTheMonitors) {
    struct Case {
        int32_t maxi, x, y, w, h;
        bool maximised;
        int32_t maxiAfter;
    } cases[] = {
        {0, 100, 50, 800, 600, false, 0},                         // on the monitor: used
        {1, 100, 50, 800, 600, true, 1},                          // maximised last time
        {0, 20000, 50, 800, 600, true, 1},                        // off all monitors
        {0, -790, 50, 800, 600, false, 0},                        // ten pixels still visible
        {0, -800, 50, 800, 600, true, 1},                         // just left of the screen
        {0, 0, 0, 0, 0, true, 1},                                 // defaults: empty rectangle
        {0, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, true, 1}, // sums must not overflow
    };
    for (const Case& c : cases) {
        ProfileSettings s;
        s.winMaxi = c.maxi, s.winX = c.x, s.winY = c.y, s.winW = c.w, s.winH = c.h;
        // The settings are changed as well as read: a rectangle that no monitor shows sets winMaxi
        // to 1. At x = -790 the right edge is -790 + 800 = 10, still visible; at -800 it is 0,
        // which merely touches the monitor and counts as off it.
        StartPlacement p = DecideStartPlacement(s, OneMonitor);
        EXPECT_EQ(p.maximised, c.maximised) << c.x;
        EXPECT_EQ(s.winMaxi, c.maxiAfter) << c.x;
        if (!p.maximised) {
            // The edges are summed in 64 bits, since x + w may exceed the int32_t range.
            EXPECT_EQ(p.rect, (ScreenRect{c.x, c.y, int64_t(c.x) + c.w, int64_t(c.y) + c.h}));
        }
    }
}

TEST(StartPlacement, SecondMonitorHoldsTheWindow) {
    ProfileSettings s;
    s.winMaxi = 0, s.winX = 2000, s.winY = 100, s.winW = 500, s.winH = 400;
    std::vector<ScreenRect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    // x = 2000 lies past the first monitor's right edge of 1920, so the second entry has to be the
    // one that accepts it.
    EXPECT_FALSE(DecideStartPlacement(s, monitors).maximised);
    EXPECT_TRUE(DecideStartPlacement(s, {}).maximised);
}

TEST(ClosePlacement, WindowStateDecidesWhatIsKept) {
    ProfileSettings s;
    s.winMaxi = 0, s.winX = 1, s.winY = 2, s.winW = 3, s.winH = 4;
    // A minimised window leaves the stored placement untouched, including winMaxi.
    KeepWindowPlacement(s, WindowShow::Minimised, {10, 20, 30, 40});
    EXPECT_EQ(s.winX, 1);
    EXPECT_EQ(s.winMaxi, 0);
    KeepWindowPlacement(s, WindowShow::Maximised, {10, 20, 30, 40});
    EXPECT_EQ(s.winMaxi, 1);
    EXPECT_EQ(s.winX, 1);
    // Edges become sizes here: 810 - 10 = 800 and 620 - 20 = 600.
    KeepWindowPlacement(s, WindowShow::Normal, {10, 20, 810, 620});
    EXPECT_EQ(s.winMaxi, 0);
    EXPECT_EQ((std::vector<int32_t>{s.winX, s.winY, s.winW, s.winH}), (std::vector<int32_t>{10, 20, 800, 600}));
}

TEST(CloseSequence, StopsTheSessionClosesTheProjectAndKeepsPanes) {
    test::FakeFrame frame;
    FakeBuildService build;
    build.sessionActive = true;
    frame.projectOpen = true;
    ProfileSettings s;
    FrameCloseState state;
    state.show = WindowShow::Normal;
    state.windowRect = {5, 6, 105, 206};
    state.buildPane = {true, 300, 400};
    CloseMainFrame(frame, build, s, state);
    EXPECT_EQ(build.calls, std::vector<std::string>{"StartTarget 0"});
    EXPECT_EQ(frame.calls, std::vector<std::string>{"CloseProject"});
    EXPECT_EQ(s.cdebugDocked, 0);
    EXPECT_EQ(s.cdebugX, 300);
    EXPECT_EQ(s.cdebugY, 400);
    // Just the build pane was set floating, so the panes left at their defaults are stored as
    // docked.
    EXPECT_EQ(s.regDocked, 1);
    EXPECT_EQ(s.adebugDocked, 1);
    EXPECT_EQ(s.winW, 100);
    EXPECT_EQ(s.winH, 200);

    // With no project open, closing takes the assembler project's path instead, and without a
    // session no stop is sent.
    test::FakeFrame idle;
    FakeBuildService idleBuild;
    CloseMainFrame(idle, idleBuild, s, state);
    EXPECT_EQ(idle.calls, std::vector<std::string>{"CloseAssemblerProject"});
    EXPECT_TRUE(idleBuild.calls.empty());
}

TEST(StatusProgress, GrowsInNavyAndClearsWhenGoingBack) {
    StatusProgress bar;
    ScreenRect field{100, 0, 508, 20}; // bar 104..504, 400 wide
    auto fills = bar.Begin(field, 200);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0], (ProgressFill{{104, 4, 504, 16}, ProgressBackground}));
    EXPECT_EQ(fills[1], (ProgressFill{{104, 4, 104, 16}, ProgressBar}));

    // Growth needs one fill: 104 + 400 * 50 / 200 = 204.
    fills = bar.Set(50);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect.right, 204);

    // Going back must first repaint the background, or the old bar would stay visible from 144 to
    // 204.
    fills = bar.Set(20);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].colorRef, ProgressBackground);
    EXPECT_EQ(fills[1].rect.right, 144);

    EXPECT_EQ(bar.Set(500).back().rect.right, 504); // beyond the total: stops at the right edge
    bar.Begin(field, 0);                            // no total: nothing to show, no division
    EXPECT_EQ(bar.Set(7).back().rect.right, 104);
}

} // namespace
} // namespace qor
