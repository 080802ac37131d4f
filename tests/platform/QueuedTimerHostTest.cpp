/*
 * Checks a timer and message queue driven by a clock that moves only when the test advances it, so
 * no test has to wait. Pump runs the posted calls first, then the timers that are due, and returns
 * how many handlers it ran. Timers are told apart by owner address and id together.
 */
#include "platform/QueuedTimerHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace qor;

TEST(QueuedTimerHost, PostsRunInOrderBeforeTimers) {
    ManualClock clock;
    QueuedTimerHost host(clock);
    std::string log;
    int owner = 0;
    host.SetTimer(&owner, 1, 50, [&] { log += "T"; });
    host.Post([&] {
        log += "a";
        host.Post([&] { log += "c"; });
    });
    host.Post([&] { log += "b"; });
    clock.Advance(50);
    // The four are a, b, c and T. The call posted from inside "a" goes behind "b" but still runs
    // in this pump, ahead of the timer that is already due.
    EXPECT_EQ(host.Pump(), 4u);
    EXPECT_EQ(log, "abcT");
}

TEST(QueuedTimerHost, TimersRepeatUntilKilledAndNeverBurst) {
    ManualClock clock;
    QueuedTimerHost host(clock);
    int owner = 0;
    int ticks = 0;
    host.SetTimer(&owner, 10373, 3000, [&] { ++ticks; });
    clock.Advance(2999);
    EXPECT_EQ(host.Pump(), 0u);
    clock.Advance(1);
    host.Pump();
    EXPECT_EQ(ticks, 1);
    // Ten intervals have passed, yet the missed ones are dropped, and the next pump at the same
    // time gives nothing more.
    clock.Advance(30000); // a late pump gives one tick, not ten
    host.Pump();
    EXPECT_EQ(ticks, 2);
    host.Pump();
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(host.KillTimer(&owner, 10373));
    EXPECT_FALSE(host.KillTimer(&owner, 10373));
    clock.Advance(5000);
    host.Pump();
    EXPECT_EQ(ticks, 2);
}

TEST(QueuedTimerHost, OwnersKeepTheirOwnIdsAndHandlersMayRearm) {
    ManualClock clock;
    QueuedTimerHost host(clock);
    int frame = 0, view = 0;
    std::string log;
    // The frame's timer 1 kills itself and re-arms with 50 ms while work is pending.
    int pending = 2;
    // The handler kills and sets its own timer while it is running. It captures itself by
    // reference, so `drain` must outlive the timer.
    std::function<void()> drain = [&] {
        log += "f";
        host.KillTimer(&frame, 1);
        if (--pending > 0)
            host.SetTimer(&frame, 1, 50, drain);
    };
    host.SetTimer(&frame, 1, 50, drain);
    host.SetTimer(&view, 1, 100, [&] {
        log += "v";
        host.KillTimer(&view, 1);
    });
    // At 50 the frame's timer runs and re-arms for 100. At 100 the view's timer runs, then the
    // frame's for the last time; at 150 and 200 nothing is left.
    for (int i = 0; i < 4; ++i) {
        clock.Advance(50);
        host.Pump();
    }
    EXPECT_EQ(log, "fvf");
    EXPECT_FALSE(host.IsTimerSet(&frame, 1));
    EXPECT_FALSE(host.IsTimerSet(&view, 1));
}

TEST(QueuedTimerHost, SettingAgainRestartsTheInterval) {
    ManualClock clock;
    QueuedTimerHost host(clock);
    int view = 0, ticks = 0;
    host.SetTimer(&view, 123, 1500, [&] { ++ticks; });
    clock.Advance(1000);
    // The interval now counts from 1000, so the tick is due at 2500: none at 2000, one at 2500.
    host.SetTimer(&view, 123, 1500, [&] { ++ticks; }); // another key typed
    clock.Advance(1000);
    host.Pump();
    EXPECT_EQ(ticks, 0);
    clock.Advance(500);
    host.Pump();
    EXPECT_EQ(ticks, 1);
}

TEST(QueuedTimerHost, SelfPostingCallIsBounded) {
    ManualClock clock;
    QueuedTimerHost host(clock);
    std::function<void()> again = [&] { host.Post(again); };
    host.Post(again);
    // Each call posts the next, so without the limit Pump would not return. After 100 calls the
    // one posted last is still waiting.
    EXPECT_EQ(host.Pump(100), 100u);
    EXPECT_EQ(host.PendingPosts(), 1u);
}
