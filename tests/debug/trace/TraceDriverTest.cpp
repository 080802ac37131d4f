// The trace drivers the IDE carries, run by the simulated core: a program instrumented by the
// trace engine (the driver of its chip class copied behind it, its call sites patched) runs a
// traced loop on kyvsim; the records the driver writes into its FIFO stream out while the program
// runs and the rest is read from the FIFO after the stop, and the trace engine queues exactly the
// statements and values the program traced, in order, with every register of the program kept.
// The same run with a driver that writes a wrong statement byte, or none at all, does not pass
// the check; a driver whose output is off writes nothing, and a full ring loses the record whole.
#include "buildsys/ProgramImage.h"
#include "debug/session/BreakStreamDecoder.h"
#include "debug/session/LinkBreakSource.h"
#include "debug/target/CoreRegisters.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/TraceRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace qor {
namespace {

constexpr uint32_t DriverFifo = 0x10300;
constexpr uint32_t LoopStart = 0x500;
constexpr uint16_t LoopRounds = 200;
constexpr uint32_t LoopSiteA = 0x512;
constexpr uint32_t LoopSiteB = 0x518;
constexpr uint32_t LoopTrap = 0x51F;

// 0500 LIL R2,rounds; LI R1,0; LIL R0,1234H; LIL R7,5678H; LIW DP1L,4321H; LIW DP1H,1;
// LIW DP0L,8765H; LIW DP0H,2. The loop at 050F: LW R5,R1; LIL R4,<statement word>; the
// placeholder of statement a (two value bytes: R5) at 0512; LW R6,R1; NOT R6; LIL R4,<statement
// word>; the placeholder of statement b (four value bytes: R5, R6) at 0518; LIL R3,<delay>;
// DJNZ R3,$; INCW R1; DJNZ R2 to the loop; the trap word at 051F.
std::vector<uint16_t> TracedLoop(uint16_t rounds, uint16_t delay) {
    return {0xD248, rounds, 0x0100, 0xD048, 0x1234, 0xD748, 0x5678, 0x790A, 0x4321, 0x790B, 0x0001,
            0x7908, 0x8765, 0x7909, 0x0002, 0x8501, 0xD448, 0x0000, 0xD0CE, 0x0514, 0x8601, 0xC6C8,
            0xD448, 0x0000, 0xD0CE, 0x051A, 0xD348, delay,  0x6BFF, 0x7C01, 0x6AF0, 0xE710};
}

// The loop's program, instrumented for `chip`, in kyvsim's memory; `fault` may change the image
// (driver included) before it is loaded.
struct TracedTarget {
    test::HaltedTarget target;
    test::TraceRig rig;
    ProgramImage image;
    bool ok = false;

    TracedTarget(const char* chip, uint16_t rounds, const std::function<void(ProgramImage&, uint32_t)>& fault = {})
        : target(chip), rig(chip) {
        if (!target.ok)
            return;
        rig.AddStatement("loop.s 10 r5 2 a=%u", LoopSiteA);
        rig.AddStatement("loop.s 11 r5 4 b=%x", LoopSiteB);
        rig.module.AddSymbol("__trace_fifo", DriverFifo, 0, 0);
        const std::vector<uint16_t> program = TracedLoop(rounds, 200);
        image.SetSize(static_cast<int32_t>(LoopStart + program.size()));
        for (size_t i = 0; i < program.size(); ++i)
            image.WordAt(LoopStart + static_cast<uint32_t>(i)) = program[i];
        if (!rig.trace.InstrumentTrace(image))
            return;
        if (fault)
            fault(image, rig.trace.DriverAddress());
        std::string load = "set-mem " + HexWord(LoopStart);
        for (uint32_t a = LoopStart; a < static_cast<uint32_t>(image.Length()); ++a)
            load += " " + HexWord(image.WordAt(a));
        if (target.Ask(load) != "ok")
            return;
        rig.trace.SetTarget(&target.Access());
        rig.trace.WatchPaneBoxes().enableVisible = true;
        ok = rig.trace.InitFifo(false);
        rig.trace.OnEnableCheck(true);
        ok = ok && rig.Messages().empty();
    }
    static std::string HexWord(uint32_t value) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
        return text;
    }
    // Runs the program to its trap: what the target sends meanwhile goes to the capture, then the
    // stop's poll reads what is left in the FIFO.
    bool Run() {
        MonotonicClock clock;
        LinkBreakSource source(target.Link());
        BreakStreamDecoder decoder(
            source, clock, [&](uint8_t byte, double stamp) { rig.trace.PutByte(byte, static_cast<int64_t>(stamp)); });
        if (!target.Link().Commands().Go(LoopStart))
            return false;
        target.Access().SetRunState(ITargetAccess::RunStateHalted - 1);
        if (decoder.WaitKyvBreakOrAbort([] { return false; }, 120000) != BreakStreamDecoder::Wait::Stopped)
            return false;
        target.Access().SetRunState(ITargetAccess::RunStateHalted);
        target.Access().ResetRegisterCache(false);
        rig.trace.PollFifo();
        return true;
    }
    uint32_t Register(int index) { return target.Access().GetCoreRegister(index); }
};

// Statement a traced each round's count r, statement b r and its complement, in that order, and
// both paths of the capture carried some of them.
::testing::AssertionResult TracedEveryRound(const QorTrace& trace, uint16_t rounds) {
    const std::deque<TraceLine>& lines = trace.QueuedLines();
    if (lines.size() != 2u * rounds)
        return ::testing::AssertionFailure() << lines.size() << " lines for " << rounds << " rounds";
    for (uint32_t r = 0; r < rounds; ++r) {
        const TraceLine& a = lines[2 * r];
        const TraceLine& b = lines[2 * r + 1];
        const uint32_t complement = ~r & 0xFFFF;
        if (a.statement != 0 || a.value != r || b.statement != 1 || b.value != (r | complement << 16))
            return ::testing::AssertionFailure()
                   << "round " << r << ": " << a.statement << "=" << a.value << ", " << b.statement << "=" << b.value;
    }
    const auto fromFifo = [](const TraceLine& line) { return line.time == TraceTimeFromFifo; };
    if (!std::any_of(lines.begin(), lines.end(), fromFifo) || std::all_of(lines.begin(), lines.end(), fromFifo))
        return ::testing::AssertionFailure() << "the records did not come both while running and from the FIFO";
    if (trace.RefusedRecords() != 0)
        return ::testing::AssertionFailure() << trace.RefusedRecords() << " records refused";
    return ::testing::AssertionSuccess();
}

TEST(TraceDriver, EachChipClassesDriverTracesEveryRoundAndKeepsTheProgramsRegisters) {
    for (const char* chip : {"QORA420", "QORA430", "QORB620", "QORB740", "QORC231"}) {
        SCOPED_TRACE(chip);
        TracedTarget t(chip, LoopRounds);
        ASSERT_TRUE(t.ok) << ::testing::PrintToString(t.rig.Messages());
        ASSERT_TRUE(t.Run());
        EXPECT_EQ(t.Register(CoreRegister::IP), LoopTrap);
        EXPECT_TRUE(TracedEveryRound(t.rig.trace, LoopRounds)) << t.target.Dump("mem 10300 4");
        // Only the patched words of the sites and the driver behind the program differ.
        EXPECT_EQ(t.Register(CoreRegister::R0), 0x1234u);
        EXPECT_EQ(t.Register(CoreRegister::R0 + 1), LoopRounds);
        EXPECT_EQ(t.Register(CoreRegister::R0 + 5), LoopRounds - 1u);
        EXPECT_EQ(t.Register(CoreRegister::R0 + 6), ~(LoopRounds - 1u) & 0xFFFF);
        EXPECT_EQ(t.Register(CoreRegister::R0 + 7), 0x5678u);
        EXPECT_EQ(t.Register(CoreRegister::DP0L), 0x8765u);
        EXPECT_EQ(t.Register(CoreRegister::DP0H), 0x0002u);
        EXPECT_EQ(t.Register(CoreRegister::DP1L), 0x4321u);
        EXPECT_EQ(t.Register(CoreRegister::DP1H), 0x0001u);
        // The trace list shows them: round 170 sent the value 0AAH, which the line doubles.
        TraceListModel list;
        while (t.rig.trace.OnTimer(list)) {
        }
        ASSERT_EQ(list.RowCount(), 2 * LoopRounds);
        EXPECT_EQ(t.rig.trace.GetDispInfo(list, 2 * 170, 0), "loop.s(10)");
        EXPECT_EQ(t.rig.trace.GetDispInfo(list, 2 * 170, 3), "a=170");
        EXPECT_EQ(t.rig.trace.GetDispInfo(list, 2 * 170 + 1, 0), "loop.s(11)");
        EXPECT_EQ(t.rig.trace.GetDispInfo(list, 2 * 170 + 1, 3), "b=FF5500AA");
        // The poll emptied the FIFO.
        EXPECT_EQ(t.target.Access().ReadMemoryWord(DriverFifo + 3), 0u);
        EXPECT_TRUE(t.rig.Messages().empty()) << ::testing::PrintToString(t.rig.Messages());
    }
}

// The check above fails for a driver that writes another statement byte (its load of the
// statement word reads the value instead), or one whose entry returns at once.
TEST(TraceDriver, ADriverWritingWrongOrNoRecordsFailsTheCheck) {
    const auto wrongStatement = [](ProgramImage& image, uint32_t driver) {
        for (uint32_t a = driver; a < static_cast<uint32_t>(image.Length()); ++a) {
            if (image.WordAt(a) == 0x8004) { // LW R0,R4
                image.WordAt(a) = 0x8005;    // LW R0,R5
                return;
            }
        }
        ADD_FAILURE() << "the driver loads no statement byte";
    };
    const auto noRecords = [](ProgramImage& image, uint32_t driver) { image.WordAt(driver) = 0xD1CA; }; // RET
    for (const auto& fault : {std::function<void(ProgramImage&, uint32_t)>(wrongStatement),
                              std::function<void(ProgramImage&, uint32_t)>(noRecords)}) {
        TracedTarget t("QORB620", LoopRounds, fault);
        ASSERT_TRUE(t.ok);
        ASSERT_TRUE(t.Run());
        EXPECT_FALSE(TracedEveryRound(t.rig.trace, LoopRounds));
    }
}

TEST(TraceDriver, OutputOffWritesNothingAndAFullRingLosesTheRecordWhole) {
    { // the output pane's box cleared: the driver leaves the FIFO alone
        TracedTarget t("QORA420", 3);
        ASSERT_TRUE(t.ok);
        t.rig.trace.OnEnableCheck(false);
        ASSERT_TRUE(t.Run());
        EXPECT_TRUE(t.rig.trace.QueuedLines().empty());
        // Bits 0 and 1 are the host's on these chips.
        EXPECT_EQ(t.target.Dump("mem 10300 4"), "0003 0000 0000 0000");
    }
    { // 510 bytes unread: neither record of the round fits, the ring keeps its bytes
        TracedTarget t("QORA420", 1);
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.target.Ask("set-mem 10302 0007 01FE"), "ok");
        ASSERT_EQ(t.target.Ask("set-mem 10304 1111 2222"), "ok");
        t.rig.trace.WatchPaneBoxes().enableChecked = false; // no poll after the stop
        ASSERT_TRUE(t.Run());
        // Bit 5: records were lost.
        EXPECT_EQ(t.target.Dump("mem 10300 6"), "0063 0000 0007 01FE 1111 2222");
    }
}

} // namespace
} // namespace qor
