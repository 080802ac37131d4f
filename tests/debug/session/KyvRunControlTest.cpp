// The Kyv run control against the simulated target: steps with temporary traps, Go from a
// breakpoint, breakpoint toggles in each run state, and what a run that never came back leaves
// in the code. After every run the program's words are checked: no temporary trap word is left
// and every breakpoint word is as it was armed.
#include "debug/session/KyvRunControl.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "common/ChipClasses.h"
#include "debug/target/CoreRegisters.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/RecordingRunViews.h"
#include "tests/support/TextLines.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

using test::HaltedTarget;
using test::RecordingRunViews;

// 0500 nop; 0501 call 0600; 0503 jump back to 0500; 0505 a jump to itself; 0600 nop; 0601 return.
constexpr const char* RunControlProgram = "set-mem 500 0000 D0CF 0600 78FC 0000 78FF";

using test::Contains;

struct RunControlRig {
    HaltedTarget t{"QORB621"};
    MonotonicClock clock;
    RecordingRunViews views;
    std::unique_ptr<KyvRunControl> control;

    RunControlRig() {
        if (!t.ok)
            return;
        EXPECT_EQ(t.Ask(RunControlProgram), "ok");
        EXPECT_EQ(t.Ask("set-mem 600 0000 D1CA"), "ok");
        control = std::make_unique<KyvRunControl>(t.Access(), t.sim.Prompt(), clock, views);
        KyvRunSetup setup;
        setup.chip = FindChipClass("QORB621");
        control->SetSetup(setup);
        control->SetRunWait(3000);
    }
    // Halts the core at `address` as a stop there would.
    void StopAt(uint32_t address) { ASSERT_TRUE(t.Access().GoUntil(address, address)); }
    uint32_t Ip() { return t.Access().GetCoreRegister(CoreRegister::IP); }
    std::string Words() { return t.Dump("mem 500 6"); }
    void AddBreakpoint(int32_t address) {
        SourceLocation location;
        location.address = address;
        location.line = 1;
        location.fileName = "prog.s";
        ASSERT_TRUE(control->ToggleBreakpoint(location));
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& shown : t.sim.Prompt().Messages())
            texts.push_back(shown.text);
        return texts;
    }
    bool PollUntilStopped() {
        return test::WaitUntil([&] { return control->PollKyvBreak(); });
    }
};

TEST(KyvRunControl, StepOverACallStopsAfterItAndPutsTheWordBack) {
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    rig.StopAt(0x501);
    ASSERT_EQ(rig.Ip(), 0x501u);
    ASSERT_TRUE(rig.control->StepKyv(true, false, false));
    EXPECT_EQ(rig.Ip(), 0x503u);
    EXPECT_EQ(rig.control->RunState(), static_cast<int>(RunState::Halted));
    EXPECT_TRUE(Contains(rig.t.sim.Transcript(), "GR v=00 start=0501 stop=0503 trap"));
    EXPECT_EQ(rig.Words(), "0000 D0CF 0600 78FC 0000 78FF");
    EXPECT_EQ(rig.control->PendingRepairs(), 0u);
    EXPECT_TRUE(rig.Messages().empty());
}

TEST(KyvRunControl, AJumpToItselfIsNeverRun) {
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    rig.StopAt(0x505);
    EXPECT_TRUE(rig.control->StepKyv(false, false, false));
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"Cannot Step/Run on Jump $ statement"});
    EXPECT_FALSE(Contains(rig.t.sim.Transcript(), "GR "));
    EXPECT_EQ(rig.Words(), "0000 D0CF 0600 78FC 0000 78FF");
}

TEST(KyvRunControl, GoOnABreakpointStepsOffItFirstThenRuns) {
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    // The host's own logic under a monitor that stops at the first trap word ahead, whatever the
    // words between do.
    ASSERT_EQ(rig.t.Ask("core sweep"), "ok");
    rig.StopAt(0x500);
    rig.AddBreakpoint(0x500);
    rig.AddBreakpoint(0x504);
    ASSERT_EQ(rig.Words(), "E710 D0CF 0600 78FC E710 78FF");
    rig.control->OnGo();
    EXPECT_EQ(rig.control->RunState(), static_cast<int>(RunState::Running));
    ASSERT_TRUE(rig.PollUntilStopped());
    EXPECT_EQ(rig.Ip(), 0x504u);
    const auto transcript = rig.t.sim.Transcript();
    // One instruction with the breakpoint lifted, then the run from the next one.
    EXPECT_TRUE(Contains(transcript, "GR v=00 start=0500 stop=0501 trap"));
    EXPECT_TRUE(Contains(transcript, "GR v=00 start=0501 stop=0504 trap"));
    EXPECT_EQ(rig.Words(), "E710 D0CF 0600 78FC E710 78FF");
    EXPECT_TRUE(rig.Messages().empty());
}

TEST(KyvRunControl, GoWithoutBreakpointsAsksAndNoLeavesTheCoreHalted) {
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    rig.StopAt(0x500);
    rig.t.sim.Prompt().Answer(PromptNo);
    rig.control->OnGo();
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"No Breakpoint. Continue?"});
    EXPECT_EQ(rig.control->RunState(), static_cast<int>(RunState::Halted));
    EXPECT_FALSE(Contains(rig.t.sim.Transcript(), "GR "));
}

TEST(KyvRunControl, ABreakpointIsRemovedOnlyWhereItsWordCanBePutBack) {
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    rig.StopAt(0x500);
    rig.AddBreakpoint(0x503);
    TargetAccess& access = rig.t.Access();
    // Running, and halted with breakpoints armed live: nothing changes.
    access.SetRunState(static_cast<int>(RunState::Running));
    rig.AddBreakpoint(0x503);
    access.SetRunState(static_cast<int>(RunState::Halted));
    rig.control->SetLiveArm(true);
    rig.AddBreakpoint(0x503);
    EXPECT_NE(access.FindBreakpoint(0x503), nullptr);
    EXPECT_EQ(rig.Words(), "0000 D0CF 0600 E710 0000 78FF");
    // Halted without live arming: removed and the instruction word restored.
    rig.control->SetLiveArm(false);
    rig.AddBreakpoint(0x503);
    EXPECT_EQ(access.FindBreakpoint(0x503), nullptr);
    EXPECT_EQ(rig.Words(), "0000 D0CF 0600 78FC 0000 78FF");
    EXPECT_EQ(rig.views.calls.back(), "UnmarkBreakpoint 1283");
}

TEST(KyvRunControl, AStepWhoseLineDiedLeavesNothingBehindOnceTheTargetIsBack) {
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    // A monitor that looks for the first trap word ahead instead of running the jump, so that
    // the step is still waiting when the line dies.
    ASSERT_EQ(rig.t.Ask("core sweep"), "ok");
    rig.StopAt(0x503);
    rig.AddBreakpoint(0x501);
    // The jump back to 0500: the core never meets the temporary trap (it sweeps upwards), the
    // line goes dead while the host waits, and the user gives up.
    int looks = 0;
    rig.views.escape = [&] {
        if (++looks == 1) {
            EXPECT_EQ(rig.t.Ask("fault dead"), "ok");
        }
        return looks == 2;
    };
    EXPECT_FALSE(rig.control->StepKyv(false, false, false));
    EXPECT_EQ(rig.control->RunState(), static_cast<int>(RunState::Idle));
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"Stopped by user\nPlease Reset"});
    EXPECT_EQ(rig.control->PendingRepairs(), 1u);
    EXPECT_EQ(rig.Words(), "E710 E710 0600 78FC 0000 78FF");

    // While the line is dead the word cannot be put back, and the user is told.
    rig.views.escape = nullptr;
    TargetAccess& access = rig.t.Access();
    access.SetRunState(static_cast<int>(RunState::Halted));
    EXPECT_FALSE(rig.control->RepairTemporaryStops(true));
    EXPECT_EQ(rig.Messages().back(), "Kyv: Could not restore the code at address: 0500\nPlease Reset");
    EXPECT_EQ(rig.control->PendingRepairs(), 1u);

    // The target is reset (its RAM forgets the program), linked again, and the program loaded and
    // its breakpoints armed again, as Kyv Reset does.
    ASSERT_EQ(rig.t.Ask("reset"), "ok");
    rig.t.Link().Session().linked = true;
    EXPECT_EQ(rig.Words(), "FFFF FFFF FFFF FFFF FFFF FFFF");
    EXPECT_EQ(rig.t.Ask(RunControlProgram), "ok");
    EXPECT_EQ(rig.t.Ask("set-mem 600 0000 D1CA"), "ok");
    access.ArmBreakpoints(false);
    EXPECT_TRUE(rig.control->RepairTemporaryStops(true));
    EXPECT_EQ(rig.control->PendingRepairs(), 0u);
    EXPECT_EQ(rig.Words(), "0000 E710 0600 78FC 0000 78FF");
}

TEST(KyvRunControl, AFailedStepIsToldAndDisablesTheRunCommands) {
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    // The host's own logic under a monitor that stops at the first trap word ahead, whatever the
    // words between do.
    ASSERT_EQ(rig.t.Ask("core sweep"), "ok");
    rig.StopAt(0x503);
    rig.control->SetRunWait(200);
    rig.control->OnStepInto();
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"Step failed"});
    EXPECT_EQ(rig.control->RunState(), static_cast<int>(RunState::StepFailed));
    // The temporary trap stays remembered until the core stops or is reset.
    EXPECT_EQ(rig.control->PendingRepairs(), 1u);
    ASSERT_EQ(rig.t.Ask("halt"), "ok");
    rig.t.Access().SetRunState(static_cast<int>(RunState::Running));
    ASSERT_TRUE(rig.PollUntilStopped());
    EXPECT_EQ(rig.control->PendingRepairs(), 0u);
    EXPECT_EQ(rig.Words(), "0000 D0CF 0600 78FC 0000 78FF");
}

TEST(KyvRunControl, LineStepsFollowTheProgramsSourceLines) {
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    // prog.s: line 1 is the nop and the call, line 2 the jump back, line 3 the jump to itself.
    ProgramSymbolDirectory symbols;
    ProgramModuleRef prog = symbols.AddModule("prog.s", 0, 0, false, false, "", -1, 0);
    prog.AddListedLine(true, 1, 0x500);
    prog.AddListedLine(true, 1, 0x501);
    prog.AddListedLine(true, 2, 0x503);
    prog.AddListedLine(true, 3, 0x505);
    KyvRunSetup setup = rig.control->Setup();
    setup.symbols = &symbols;
    rig.control->SetSetup(setup);
    rig.StopAt(0x500);

    // Into an instruction of the same line: the listing shows it, nothing runs.
    ASSERT_TRUE(rig.control->StepKyv(false, false, true));
    EXPECT_TRUE(rig.control->StepOutPossible());
    EXPECT_NE(std::find(rig.views.calls.begin(), rig.views.calls.end(), "ToggleSourceListing 0"),
              rig.views.calls.end());
    EXPECT_FALSE(Contains(rig.t.sim.Transcript(), "GR "));

    // Over the line: both of its instructions run, the call stepped over.
    ASSERT_TRUE(rig.control->StepKyv(true, false, true));
    EXPECT_EQ(rig.Ip(), 0x503u);
    EXPECT_TRUE(Contains(rig.t.sim.Transcript(), "GR v=00 start=0500 stop=0501 trap"));
    EXPECT_TRUE(Contains(rig.t.sim.Transcript(), "GR v=00 start=0501 stop=0503 trap"));
    EXPECT_NE(std::find(rig.views.calls.begin(), rig.views.calls.end(), "MarkExecutionLine prog.s 2 2"),
              rig.views.calls.end());
    EXPECT_EQ(rig.Words(), "0000 D0CF 0600 78FC 0000 78FF");

    // Breakpoints on lines without code go at the session start, with a warning.
    rig.AddBreakpoint(0x503);
    SourceLocation gone;
    gone.address = 0x504;
    gone.line = 9;
    gone.fileName = "prog.s";
    ASSERT_TRUE(rig.control->ToggleBreakpoint(gone));
    rig.t.Access().FindBreakpoint(0x503)->sourceLine = 2;
    EXPECT_EQ(rig.control->ValidateBreakpoints(), 1);
    EXPECT_EQ(rig.Messages().back(), "Warning: 1 Breakpoint(s) on non executable line removed!");
    EXPECT_NE(rig.t.Access().FindBreakpoint(0x503), nullptr);
    EXPECT_EQ(rig.t.Access().FindBreakpoint(0x504), nullptr);
}

TEST(KyvRunControl, AStopWithoutBreakpointIsTheMonitorsTrapRecordOrUnexpected) {
    // QORCxxx: the monitor recorded the trap it met; its word goes back and the record is marked.
    HaltedTarget qorc("QORC242");
    ASSERT_TRUE(qorc.ok);
    ASSERT_EQ(qorc.Ask("set-iram C 404"), "ok");
    ASSERT_EQ(qorc.Ask("set-mem 500 0000 0000"), "ok");
    ASSERT_TRUE(qorc.Access().GoUntil(0x500, 0x500));
    ASSERT_EQ(qorc.Ask("set-mem 500 E710"), "ok");
    ASSERT_EQ(qorc.Ask("set-iram 3E0 4132"), "ok");
    ASSERT_EQ(qorc.Ask("set-iram 3E1 500"), "ok");
    ASSERT_EQ(qorc.Ask("set-iram 3E2 1234"), "ok");
    MonotonicClock clock;
    RecordingRunViews views;
    KyvRunControl control(qorc.Access(), qorc.sim.Prompt(), clock, views);
    KyvRunSetup setup;
    setup.chip = FindChipClass("QORC242");
    control.SetSetup(setup);
    EXPECT_TRUE(control.HandleUnexpectedStop()); // 4132: a quiet stop
    EXPECT_EQ(qorc.Dump("mem 500"), "1234");
    EXPECT_EQ(qorc.Dump("iram 3E0"), "004149");
    EXPECT_TRUE(qorc.sim.Prompt().Messages().empty());

    // A breakpoint added while the core ran asked it to stop: it runs on by itself (with the
    // run-on bit), and Pause stops it again, where it happened to be.
    control.RequestStopForBreakpoints();
    EXPECT_TRUE(control.StopRequested());
    ASSERT_TRUE(control.ResumeAfterTrap());
    EXPECT_FALSE(control.StopRequested());
    EXPECT_EQ(control.RunState(), static_cast<int>(RunState::Running));
    control.OnKyvPause();
    EXPECT_TRUE(test::WaitUntil([&] { return control.PollKyvBreak(); }));
    EXPECT_EQ(control.RunState(), static_cast<int>(RunState::Halted));
    const auto transcript = qorc.sim.Transcript();
    EXPECT_TRUE(Contains(transcript, "WrIo r=A8 v=0002"));
    EXPECT_TRUE(Contains(transcript, "GR v=00"));
    // The pause left no trap record (the last one is marked handled): the stop is the one the
    // user asked for, and nothing is told.
    EXPECT_EQ(qorc.Dump("iram 3E0"), "004149");
    EXPECT_FALSE(control.HandleUnexpectedStop());
    EXPECT_TRUE(qorc.sim.Prompt().Messages().empty());
    // The pause counts for its own stop only: the next unexplained one is told.
    EXPECT_FALSE(control.HandleUnexpectedStop());
    EXPECT_EQ(qorc.sim.Prompt().Messages().size(), 1u);

    // Elsewhere a stop that no breakpoint explains is told.
    RunControlRig rig;
    ASSERT_TRUE(rig.control);
    rig.StopAt(0x500);
    EXPECT_FALSE(rig.control->HandleUnexpectedStop());
    EXPECT_EQ(rig.Messages(), std::vector<std::string>{"Kyv: Unexpected break at address: 0500\nPlease Reset"});
}

} // namespace
} // namespace qor
