// The debugger's run control against a program the simulated core really runs, without any
// scripted stop: the app project (built by our own kyvasm and kyvbind) loaded and run to main,
// then steps into its call and over the returns at instruction level, and the registers the program
// itself changed between the stops; and a loop that changes a global and traces it each round,
// stopped by a breakpoint each time, the trace driver's record of each round left in its FIFO.
#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/TargetAccess.h"
#include "debug/trace/TraceDriver.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/ProjectSessionOnKyvSim.h"
#include "tests/debug/support/RecordingRunViews.h"
#include "tests/support/ParsedProfile.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qor {
namespace {

// app.mp: __boot_entry 0400 (LCALL _main; 0402 SJMP to itself), _main 0403 (LI R1,COEFS in two
// words; 0405 LCALL _lib_scale; 0407 RET), _lib_scale 0410 (ADD R1,R1; 0411 RET).
constexpr uint32_t Main = 0x403;
constexpr uint32_t CallInMain = 0x405;
constexpr uint32_t AfterCall = 0x407;
constexpr uint32_t Scale = 0x410;
constexpr uint32_t Stop = 0x402;

// The app project's session, started: nothing scripts the stops, the core runs the program.
struct RealRunRig : test::ProjectSessionOnKyvSim {
    RealRunRig()
        : ProjectSessionOnKyvSim("QORB620", test::Profile("QORB620"), test::CopyFixtureProject("app"),
                                 "build/app.hex") {
        if (!ok)
            return;
        run->SetRunWait(5000);
        ok = Start();
        EXPECT_TRUE(ok) << ::testing::PrintToString(Messages());
        EXPECT_EQ(sim.Control().Ask("core"), "run steps=1");
    }
    uint32_t Register(int index) {
        access->ResetRegisterCache(false);
        return access->GetCoreRegister(index);
    }
    uint32_t Ip() { return Register(CoreRegister::IP); }
};

TEST(RealExecutionRun, StepsIntoTheCallAndOverTheReturnsAsTheProgramRuns) {
    RealRunRig rig;
    ASSERT_TRUE(rig.ok);
    ASSERT_EQ(rig.Ip(), Main);
    const uint32_t sp = rig.Register(CoreRegister::SP);

    // Into the two-word load: R1 takes the address of the coefficients.
    rig.run->OnStepInto();
    ASSERT_EQ(rig.Ip(), CallInMain);
    const uint32_t coefficients = rig.Register(CoreRegister::R0 + 1);
    // Into the call: the routine, with the return address on the internal-RAM stack.
    rig.run->OnStepInto();
    ASSERT_EQ(rig.Ip(), Scale);
    EXPECT_EQ(rig.Register(CoreRegister::SP), sp - 1);
    // The routine's own instruction runs: R1 doubles.
    rig.run->OnStepInto();
    ASSERT_EQ(rig.Ip(), Scale + 1);
    EXPECT_EQ(rig.Register(CoreRegister::R0 + 1), (coefficients * 2) & 0xFFFF);
    // Over the routine's return: back behind the call, the stack as before it.
    rig.run->OnStepOver();
    EXPECT_EQ(rig.Ip(), AfterCall);
    EXPECT_EQ(rig.Register(CoreRegister::SP), sp);
    // Over main's return: into the start-up code, which stays where it is.
    rig.run->OnStepOver();
    EXPECT_EQ(rig.Ip(), Stop);
    EXPECT_EQ(rig.Register(CoreRegister::SP), sp + 1);
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
}

TEST(RealExecutionRun, StepOverRunsTheWholeCallAndGoStopsAtABreakpointTheProgramReaches) {
    RealRunRig rig;
    ASSERT_TRUE(rig.ok);
    rig.run->OnStepInto();
    ASSERT_EQ(rig.Ip(), CallInMain);
    const uint32_t coefficients = rig.Register(CoreRegister::R0 + 1);
    rig.run->OnStepOver();
    ASSERT_EQ(rig.Ip(), AfterCall);
    EXPECT_EQ(rig.Register(CoreRegister::R0 + 1), (coefficients * 2) & 0xFFFF);
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
    // A breakpoint on the start-up loop: Go runs main's return and stops there.
    SourceLocation location;
    location.address = static_cast<int32_t>(Stop);
    location.line = 6;
    location.fileName = "crt.s";
    ASSERT_TRUE(rig.run->ToggleBreakpoint(location));
    rig.run->OnGo();
    ASSERT_TRUE(test::WaitUntil([&] { return rig.run->PollKyvBreak(); }));
    EXPECT_EQ(rig.Ip(), Stop);
    EXPECT_TRUE(rig.Messages().empty()) << ::testing::PrintToString(rig.Messages());
}

// 0500 LW R5,20H; 0501 LIL R4,0243H (the statement word of a trace call site: two value bytes,
// statement 3); 0503 LCALL 0800 (the trace driver); 0505 INCW 20H; 0506 SJMP 0500. At 0800 the
// chip's trace driver behind the program, its FIFO at 0900.
constexpr const char* TracedLoop = "set-mem 500 8520 D448 0243 D0CF 0800 7C20 78F9";
constexpr uint32_t TracedLoopDriver = 0x800;
constexpr uint32_t TracedLoopFifo = 0x900;

std::string TraceDriverAt(uint32_t address, uint32_t fifo) {
    std::vector<uint16_t> driver = *LoadTraceDriver(*FindChipClass("QORB621"));
    driver[TraceDriverWord::FifoOffset] = static_cast<uint16_t>(fifo - address);
    driver[TraceDriverWord::FifoPage] = static_cast<uint16_t>(fifo >> 16);
    std::string command = "set-mem " + HexString4(address);
    for (uint16_t word : driver)
        command += " " + HexString4(word);
    return command;
}

TEST(RealExecutionRun, ALoopStopsAtItsBreakpointEachRoundWithItsGlobalAndTraceMovedOn) {
    test::HaltedTarget t("QORB621");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask(TracedLoop), "ok");
    ASSERT_EQ(t.Ask(TraceDriverAt(TracedLoopDriver, TracedLoopFifo)), "ok");
    // Trace off for the first stop, which the host takes as a bare stop reply.
    ASSERT_EQ(t.Ask("set-mem 900 0 0 0 0"), "ok");
    MonotonicClock clock;
    test::RecordingRunViews views;
    KyvRunControl run(t.Access(), t.sim.Prompt(), clock, views);
    KyvRunSetup setup;
    setup.chip = FindChipClass("QORB621");
    run.SetSetup(setup);
    run.SetRunWait(5000);
    ASSERT_TRUE(t.Access().GoUntil(0x500, 0x505));
    SourceLocation location;
    location.address = 0x505;
    location.line = 4;
    location.fileName = "loop.s";
    ASSERT_TRUE(run.ToggleBreakpoint(location));
    ASSERT_EQ(t.Ask("set-mem 900 40"), "ok");
    // The first round ran to the breakpoint: the global is still 0 and was traced so.
    EXPECT_EQ(t.Dump("iram 20"), "0000");
    for (uint32_t round = 1; round <= 3; ++round) {
        views.trace.clear();
        run.OnGo();
        ASSERT_TRUE(test::WaitUntil([&] { return run.PollKyvBreak(); })) << round;
        EXPECT_EQ(t.Access().GetCoreRegister(CoreRegister::IP), 0x505u);
        // The watch on the global sees the value the program wrote this round.
        EXPECT_EQ(t.Dump("iram 20"), "000" + std::to_string(round));
        EXPECT_EQ(t.Access().GetCoreRegister(CoreRegister::R0 + 5), round);
        // The driver's record of the round, written just before the stop, waits in its FIFO (the
        // ring's bytes 3(round - 1) on): statement byte, then the value's two bytes.
        EXPECT_TRUE(views.trace.empty()) << round;
        EXPECT_EQ(t.Dump("mem 903"), HexString4(3 * round)) << round;
        std::vector<uint8_t> record;
        for (uint32_t i = 3 * (round - 1); i < 3 * round; ++i) {
            const uint32_t word = std::stoul(t.Dump("mem " + HexString4(TracedLoopFifo + 4 + i / 2)), nullptr, 16);
            record.push_back(static_cast<uint8_t>(i % 2 == 0 ? word & 0xFF : word >> 8));
        }
        EXPECT_EQ(record, (std::vector<uint8_t>{0x43, static_cast<uint8_t>(round), 0x00})) << round;
    }
    EXPECT_TRUE(t.sim.Prompt().Messages().empty());
}

} // namespace
} // namespace qor
