// The frame closing while its own handlers are at work. Paste's update rule waits for the
// clipboard's answer, and a timer that is due fires inside that wait: a close it asks for there
// must not take the frame's parts down under the tool bar's update still running (it did, and
// the update went on into the freed command bridge).
#include "QorlanInProcess.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace qor {
namespace {

TEST(QorlanFrameClose, CloseAskedInsideTheToolBarsUpdateWaitsUntilTheUpdateIsOver) {
    test::QorlanInProcess qorlan("close-in-update");
    const std::string file = qorlan.Home() + "a.s";
    test::WriteFileBytes(file, "  nop\r\n");
    std::string why;
    if (!qorlan.Start({file}, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(qorlan.WaitUntil([&] { return qorlan.Tabs() == std::vector<std::string>{"a.s"}; }));
    wxToolBar* tools = qorlan.Frame().GetToolBar();
    ASSERT_NE(tools, nullptr);

    bool updating = false;
    bool askedInUpdate = false;
    wxTimer close;
    close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        askedInUpdate = updating;
        qorlan.Frame().Close();
    });
    // Due before the update starts, so the first wait inside the update runs it.
    close.StartOnce(1);
    wxMilliSleep(50);
    updating = true;
    tools->UpdateWindowUI();
    updating = false;
    ASSERT_TRUE(askedInUpdate) << "no wait inside the tool bar's update ran the timer";
    // Closed only once the update is over: still shown here.
    EXPECT_TRUE(qorlan.Frame().IsShown()) << "the frame closed inside the update";
    // Nothing else wakes the program now: the close comes back by itself.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    ASSERT_NE(loop, nullptr);
    wxStopWatch watch;
    while (qorlan.App().MainFrame() && watch.Time() < 10000)
        loop->DispatchTimeout(100);
    EXPECT_EQ(qorlan.App().MainFrame(), nullptr) << "the close asked inside the update was lost";
    EXPECT_TRUE(qorlan.WaitUntilClosed());
}

} // namespace
} // namespace qor
