// The debugger's run control against a program the simulated core really runs, without any
// scripted stop: the app project (built by our own kyvasm and kyvbind) loaded and run to main,
// then steps into its call and over the returns at instruction level, and the registers the program
// itself changed between the stops; a loop that changes a global and traces it each round,
// stopped by a breakpoint each time, the trace driver's record of each round left in its FIFO;
// counted loops whose jumps read the flags of INCW and DECW, with calls and memory writes, run
// to the breakpoint behind them; a delay loop longer than any slice reaches its breakpoint; and
// an instruction the core refuses stops it there, which the debugger tells.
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

// A halted QORB621 on kyvsim with the assembler-level run control the debug bar drives.
struct RunOnKyvSim {
    test::HaltedTarget t;
    MonotonicClock clock;
    test::RecordingRunViews views;
    KyvRunControl run;
    explicit RunOnKyvSim(std::vector<std::string> extra = {})
        : t("QORB621", std::move(extra)), run(t.Access(), t.sim.Prompt(), clock, views) {
        KyvRunSetup setup;
        setup.chip = FindChipClass("QORB621");
        run.SetSetup(setup);
        run.SetRunWait(5000);
    }
    bool Break(uint32_t address) {
        SourceLocation location;
        location.address = static_cast<int32_t>(address);
        location.line = 1;
        location.fileName = "loop.s";
        return run.ToggleBreakpoint(location);
    }
    // Go from the halted core's IP and wait for the stop, then look at it as the debug bar does.
    bool GoAndStop() {
        run.OnGo();
        if (!test::WaitUntil([&] { return run.PollKyvBreak(); }, std::chrono::minutes(2)))
            return false;
        run.HandleUnexpectedStop();
        return true;
    }
    uint32_t Register(int index) {
        t.Access().ResetRegisterCache(false);
        return t.Access().GetCoreRegister(index);
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& shown : t.sim.Prompt().Messages())
            texts.push_back(shown.text);
        return texts;
    }
};

// 0100 LI R6,5; LI R1,0; LIW 08H,2000H; LIW 09H,0001H (DP0 = 0001:2000)
// 0106 loop: LCALL 0113; STW R1,30H; STX R1,DP0; INCW 08H; LI R2,200
// 010C delay: DECW R2; JNZ delay; DECW R6; JNZ loop; SHL R1,1; CMP R1,R6
// 0112 done: SJMP done.   0113 addone: INCW R1; RET
constexpr const char* CountedLoops = "set-mem 100 0605 0100 7908 2000 7909 0001 D0CF 0113 3930 C980 7C08 02C8 7D02 "
                                     "E3FE 7D06 E3F6 F191 8906 78FF 7C01 D1CA";
constexpr uint32_t CountedLoopsDone = 0x112;

TEST(RealExecutionRun, CountedLoopsWithCallsAndMemoryWritesRunToTheBreakpointBehindThem) {
    RunOnKyvSim k;
    ASSERT_TRUE(k.t.ok);
    ASSERT_EQ(k.t.Ask(CountedLoops), "ok");
    ASSERT_TRUE(k.t.Access().GoUntil(0x100, 0x100));
    ASSERT_TRUE(k.Break(CountedLoopsDone));
    ASSERT_TRUE(k.GoAndStop());
    EXPECT_EQ(k.Register(CoreRegister::IP), CountedLoopsDone);
    EXPECT_EQ(k.Register(CoreRegister::R0 + 1), 10u); // five calls, then doubled
    EXPECT_EQ(k.Register(CoreRegister::R0 + 2), 0u);
    EXPECT_EQ(k.Register(CoreRegister::R0 + 6), 0u);
    EXPECT_EQ(k.Register(CoreRegister::DP0L), 0x2005u);
    // CMP 10 with 0: not zero, not negative, nothing borrowed.
    EXPECT_EQ(k.Register(CoreRegister::Flags), CoreFlag::Carry);
    EXPECT_EQ(k.t.Dump("iram 30"), "0005");
    EXPECT_EQ(k.t.Dump("mem 12000 5"), "0001 0002 0003 0004 0005");
    EXPECT_EQ(k.t.Ask("core").find("refused"), std::string::npos) << k.t.Ask("core");
    EXPECT_TRUE(k.Messages().empty()) << ::testing::PrintToString(k.Messages());
}

// 0300 LI R3,70; outer: LI R1,0; inner: DJNZ R1,inner; DECW R3; JNZ outer; 0305 INCW 32H;
// 0306 SJMP $: 70 times 65536 rounds of the inner loop, more than four million instructions.
constexpr const char* LongDelay = "set-mem 300 0346 0100 69FF 7D03 E3FC 7C32 78FF";

TEST(RealExecutionRun, ABreakpointBehindALongDelayLoopIsReached) {
    RunOnKyvSim k;
    ASSERT_TRUE(k.t.ok);
    ASSERT_EQ(k.t.Ask(LongDelay), "ok");
    ASSERT_TRUE(k.t.Access().GoUntil(0x300, 0x300));
    ASSERT_TRUE(k.Break(0x306));
    k.run.SetRunWait(120000);
    ASSERT_TRUE(k.GoAndStop());
    EXPECT_EQ(k.Register(CoreRegister::IP), 0x306u);
    EXPECT_EQ(k.t.Dump("iram 32"), "0001");
    EXPECT_TRUE(k.Messages().empty()) << ::testing::PrintToString(k.Messages());
}

// A step limit the user set stops the run as any stop does: the debugger shows where, and
// kyvsim's control tells why.
TEST(RealExecutionRun, AStepLimitStopsTheRunAndSaysSo) {
    RunOnKyvSim k({"--step-limit", "1000"});
    ASSERT_TRUE(k.t.ok);
    ASSERT_EQ(k.t.Ask(LongDelay), "ok");
    ASSERT_TRUE(k.t.Access().GoUntil(0x300, 0x300));
    ASSERT_TRUE(k.Break(0x306));
    ASSERT_TRUE(k.GoAndStop());
    EXPECT_EQ(k.Register(CoreRegister::IP), 0x302u);
    EXPECT_EQ(k.t.Ask("core"), "run steps=1000 stopped=step-limit at 0302");
    EXPECT_EQ(k.Messages(), (std::vector<std::string>{"Kyv: Unexpected break at address: 0302\nPlease Reset"}));
}

// 0200 STW R1,30H; 0201 RDTR0 R2 (the timers, which the simulated target does not have);
// 0202 STW R1,31H; 0203 SJMP $ with a breakpoint.
TEST(RealExecutionRun, AnInstructionTheCoreRefusesStopsItThereAndTheDebuggerTells) {
    RunOnKyvSim k;
    ASSERT_TRUE(k.t.ok);
    ASSERT_EQ(k.t.Ask("set-mem 200 3930 C2CD 3931 78FF"), "ok");
    ASSERT_EQ(k.t.Ask("set-reg 1 1234"), "ok");
    ASSERT_TRUE(k.t.Access().GoUntil(0x200, 0x200));
    ASSERT_TRUE(k.Break(0x203));
    ASSERT_TRUE(k.GoAndStop());
    EXPECT_EQ(k.Register(CoreRegister::IP), 0x201u);
    // The store before it ran, the one behind it did not.
    EXPECT_EQ(k.t.Dump("iram 30"), "1234");
    EXPECT_EQ(k.t.Dump("iram 31"), "0000");
    EXPECT_NE(k.t.Ask("core").find("refused=at 0201: RDTR0"), std::string::npos) << k.t.Ask("core");
    EXPECT_EQ(k.Messages(), (std::vector<std::string>{"Kyv: Unexpected break at address: 0201\nPlease Reset"}));
}

} // namespace
} // namespace qor
