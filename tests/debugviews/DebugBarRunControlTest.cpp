// The debug bar joined to a session's run control on the simulated target: Go from the bar runs
// the core, the bar's poll finds the breakpoint it stops at and shows it, a step from the bar
// moves the core on, and the markers the run control sets reach the shell.
#include "debugviews/DebugBarRunControl.h"

#include "common/ChipClasses.h"
#include "debug/session/KyvRunControl.h"
#include "debug/session/KyvSession.h"
#include "debug/target/CoreRegisters.h"
#include "debugviews/DebugBarModel.h"
#include "platform/MonotonicClock.h"
#include "platform/QueuedTimerHost.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/RecordingSessionHost.h"
#include "tests/debugviews/support/RecordingShell.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

namespace id = DebugBarCommandId;

// One debug bar wired to a session's run control over a simulated core. Commands go from the bar
// through the connected hooks to the run control; breakpoint markers come back through the views
// to the recording shell, and stops are found when the bar's timer ticks.
struct Rig {
    test::HaltedTarget t{"QORB621"};
    test::RecordingShell shell;
    // The bar's timers follow this hand-moved clock while the run control gets a real one, so no
    // poll happens until a test advances the time.
    ManualClock barClock;
    QueuedTimerHost timers{barClock};
    MonotonicClock clock;
    test::RecordingSessionHost host;
    // Each of these four is built from objects declared above it. Members are destroyed in reverse
    // order, so the session goes before the run control and views it was given.
    std::unique_ptr<DebugBarModel> bar;
    std::unique_ptr<DebugBarRunViews> views;
    std::unique_ptr<KyvRunControl> run;
    std::unique_ptr<KyvSession> session;

    Rig() {
        // Without a target the pointers stay null, which is why every test first asserts the bar.
        if (!t.ok)
            return;
        EXPECT_EQ(t.Ask("set-mem 500 0000 0000 0000 0000 0000 0000"), "ok");
        bar = std::make_unique<DebugBarModel>(DebugBarServices{shell, t.sim.Prompt(), timers});
        views =
            std::make_unique<DebugBarRunViews>(*bar, shell, t.sim.Prompt(), [](const std::string&) { return true; });
        run = std::make_unique<KyvRunControl>(t.Access(), t.sim.Prompt(), clock, *views);
        KyvRunSetup setup;
        setup.chip = FindChipClass("QORB621");
        run->SetSetup(setup);
        run->SetRunWait(3000);
        session = std::make_unique<KyvSession>(t.Access(), *run, t.sim.Prompt(), *views, host, nullptr);
        // Go and the steps are enabled only with an active session, a loaded program and a halted
        // state, so all three are set here.
        shell.modes.debugSessionActive = true;
        bar->SetSession(&t.Access());
        bar->programLoaded = true;
        bar->SetRunState(DebugBarModel::Halted);
        ConnectRunControl(DebugBarRunParts{*bar, shell, *run, *session});
    }
    uint32_t Ip() { return t.Access().GetCoreRegister(CoreRegister::IP); }
    // Ticks of the bar's timer until the core stopped.
    bool PollUntilHalted() {
        return test::WaitUntil([&] {
            // The state is checked before the clock moves, so a stop found by one tick ends the
            // wait on the next round.
            if (bar->GetRunState() >= DebugBarModel::Halted)
                return true;
            barClock.Advance(DebugBarModel::PollInterval);
            timers.Pump();
            return false;
        });
    }
};

TEST(DebugBarRunControl, GoFromTheBarRunsAndThePollFindsTheBreakpoint) {
    Rig rig;
    ASSERT_TRUE(rig.bar);
    ASSERT_TRUE(rig.t.Access().GoUntil(0x500, 0x500));
    SourceLocation location;
    location.address = 0x503;
    location.line = 3;
    location.fileName = "prog.s";
    ASSERT_TRUE(rig.run->ToggleBreakpoint(location));
    // The marker carries the address in decimal: 0x503 is 1283.
    EXPECT_TRUE(std::count(rig.shell.calls.begin(), rig.shell.calls.end(), "MarkListingBreakpoint 1283 -1 prog.s 3 13"))
        << ::testing::PrintToString(rig.shell.calls);

    ASSERT_TRUE(rig.bar->RunCommand(id::GoButton));
    // Still Running even if the core has already stopped, because only a tick can notice that and
    // the bar's clock has not moved.
    EXPECT_EQ(rig.bar->GetRunState(), DebugBarModel::Running);
    EXPECT_TRUE(rig.bar->PollArmed());
    ASSERT_TRUE(rig.PollUntilHalted());
    EXPECT_EQ(rig.Ip(), 0x503u);
    // The fourth word, at 0x503, was zero and now holds the breakpoint, which stays in memory
    // after the stop.
    EXPECT_EQ(rig.t.Dump("mem 500 6"), "0000 0000 0000 E710 0000 0000");

    // A step over from the bar lifts the breakpoint for one instruction and puts it back.
    ASSERT_TRUE(rig.bar->RunCommand(id::StepOver));
    // The step finishes inside the command, with no polling: the zero word at 0x503 is a one-word
    // instruction, so the core lands on 0x504.
    EXPECT_EQ(rig.Ip(), 0x504u);
    EXPECT_EQ(rig.bar->GetRunState(), DebugBarModel::Halted);
    EXPECT_EQ(rig.t.Dump("mem 500 6"), "0000 0000 0000 E710 0000 0000");
    EXPECT_TRUE(rig.t.sim.Prompt().Messages().empty());
}

TEST(DebugBarRunControl, StepOutFollowsTheSteppedIntoListingWithoutAProject) {
    Rig rig;
    ASSERT_TRUE(rig.bar);
    test::RecordingView view;
    rig.shell.activeView = &view;
    CommandUi off(id::StepOut);
    rig.bar->UpdateCommand(off);
    EXPECT_TRUE(off.EnableDecided());
    EXPECT_FALSE(off.Enabled());
    // Only this flag changes between the two queries, so it alone turns the command on.
    rig.run->SetStepOutPossible(true);
    CommandUi on(id::StepOut);
    rig.bar->UpdateCommand(on);
    EXPECT_TRUE(on.Enabled());
}

TEST(DebugBarRunControl, ADisconnectedBarRefusesTheRunCommands) {
    Rig rig;
    ASSERT_TRUE(rig.bar);
    // Session, loaded program and halted state all remain, so the refusal comes from the missing
    // connection alone.
    DisconnectRunControl(*rig.bar);
    EXPECT_FALSE(rig.bar->RunCommand(id::Go));
    EXPECT_EQ(rig.bar->GetRunState(), DebugBarModel::Halted);
}

} // namespace
} // namespace qor
