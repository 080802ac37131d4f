// The simulated core running the program in memory: a loop and a call run to the trap word and
// leave their registers in the stop frame, a hardware breakpoint stops before its instruction,
// GR takes the registers the host changed in the frame, a program that never stops runs in
// slices until the stop request (or stops at the step limit set), a word the core cannot run
// stops the core there and says why, and every arithmetic, logic and shift instruction leaves
// the flags the jumps read (the complete flag model). While a traced program
// runs, the line sends the records its trace driver left in the driver's FIFO. A program the host
// started reports through the monitor ROM's send routine and hands the chip back through its
// debug return, after which the monitor reads commands again. A device on the bus answers
// every read of the program: a flash polled after a program shows its status first.
#include "tests/kyvsim/support/SimulatedChip.h"

#include <gtest/gtest.h>

namespace qor::kyvsim {
namespace {

using test::Bytes;
using test::StopReply;

struct RunningChip : test::SimulatedChip {
    using SimulatedChip::SimulatedChip;
    Bytes Go(uint16_t address) {
        return Send({0x09, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
    }
    Bytes Resume() { return Send({0x0A, 0x00}); }
};

// QORB621: frame base 0x60, R0-R7 at 0x64-0x6B, the return slot at 0x6C, SP 0x6D.
// 0100 LI R1,5; 0101 LI R2,0; 0102 INCW 20H; 0103 DJNZ R1,0102; 0104 LCALL 0200; 0106 trap.
// 0200 LI R3,7; 0201 RET.
constexpr const char* Program = "set-mem 100 0105 0200 7C20 69FE D0CF 0200 E710";
constexpr const char* Routine = "set-mem 200 0307 D1CA";

TEST(KyvSimRun, ALoopAndACallRunToTheTrapWordAndLeaveTheirRegistersInTheFrame) {
    RunningChip s("QORB621");
    ASSERT_EQ(s.Control(Program), "ok");
    ASSERT_EQ(s.Control(Routine), "ok");
    EXPECT_EQ(s.Go(0x100), StopReply);
    EXPECT_EQ(s.last, "GO a=0100 start=0100 stop=0106 trap -> AA 55");
    KyvSimMemory& memory = s.sim.Memory();
    EXPECT_EQ(memory.ReadIram(0x20), 5u);     // the loop ran five times
    EXPECT_EQ(memory.ReadIram(0x65), 0u);     // R1 counted down
    EXPECT_EQ(memory.ReadIram(0x67), 7u);     // R3 set by the routine
    EXPECT_EQ(memory.ReadIram(0x6C), 0x107u); // the return slot: past the trap word
    EXPECT_EQ(memory.ReadIram(12) & 0xFF, 0x60u);
    EXPECT_EQ(s.Control("core"), "run steps=15");
}

TEST(KyvSimRun, AHardwareBreakpointStopsBeforeItsInstruction) {
    RunningChip s("QORB621");
    ASSERT_EQ(s.Control(Program), "ok");
    ASSERT_EQ(s.Control(Routine), "ok");
    ASSERT_EQ(s.Control("set-io C0 200"), "ok");
    ASSERT_EQ(s.Control("set-io A9 1"), "ok");
    EXPECT_EQ(s.Go(0x100), StopReply);
    EXPECT_NE(s.last.find("stop=0200 hw"), std::string::npos) << s.last;
    EXPECT_EQ(s.sim.Memory().ReadIram(0x67), 0u);
    // The call's return address lies on the stack just above the frame, which moved down by it.
    EXPECT_EQ(s.sim.Memory().ReadIram(12) & 0xFF, 0x5Fu);
    EXPECT_EQ(s.sim.Memory().ReadIram(0x6C), 0x106u);
}

TEST(KyvSimRun, ResumeTakesTheRegistersTheHostChangedInTheFrame) {
    RunningChip s("QORB621");
    ASSERT_EQ(s.Control(Program), "ok");
    ASSERT_EQ(s.Control(Routine), "ok");
    // 0500 STW R1,21H; 0501 trap.
    ASSERT_EQ(s.Control("set-mem 500 3921 E710"), "ok");
    EXPECT_EQ(s.Go(0x100), StopReply);
    ASSERT_EQ(s.Control("set-iram 65 9"), "ok");
    ASSERT_EQ(s.Control("set-iram 6C 500"), "ok");
    EXPECT_EQ(s.Resume(), StopReply);
    EXPECT_NE(s.last.find("start=0500 stop=0501 trap"), std::string::npos) << s.last;
    EXPECT_EQ(s.sim.Memory().ReadIram(0x21), 9u);
}

TEST(KyvSimRun, AProgramThatNeverStopsRunsInSlicesUntilTheStopRequest) {
    RunningChip s("QORC242");
    // 0300 INCW 20H; 0301 SJMP 0300.
    ASSERT_EQ(s.Control("set-mem 300 7C20 78FE"), "ok");
    EXPECT_TRUE(s.Go(0x300).empty());
    EXPECT_TRUE(s.sim.Executing());
    s.sim.Tick(0);
    const uint32_t counted = s.sim.Memory().ReadIram(0x20);
    // The first slice ran with GO, the second with the tick: an increment every two instructions.
    EXPECT_EQ(counted, KyvSimCore::SliceSteps);
    EXPECT_EQ(s.Send({0xFF}), StopReply);
    EXPECT_NE(s.last.find("halt start=0300 stop=030"), std::string::npos) << s.last;
    EXPECT_FALSE(s.sim.Executing());
}

TEST(KyvSimRun, AtItsStepLimitTheRunStopsWhereItIs) {
    RunningChip s("QORA420");
    ASSERT_EQ(s.Control("set-step-limit A"), "ok");
    ASSERT_EQ(s.Control("set-mem 300 7C20 78FE"), "ok");
    EXPECT_EQ(s.Go(0x300), StopReply);
    EXPECT_EQ(s.last, "GO a=0300 start=0300 stop=0300 step-limit -> AA 55");
    EXPECT_FALSE(s.sim.Decoder().Running());
    EXPECT_EQ(s.sim.Memory().ReadIram(0x20), 5u);
    EXPECT_EQ(s.Control("core"), "run steps=10 stopped=step-limit at 0300");
    // Without a limit the same program runs on, slice after slice, until the stop request.
    ASSERT_EQ(s.Control("set-step-limit 0"), "ok");
    EXPECT_TRUE(s.Resume().empty());
    EXPECT_TRUE(s.sim.Executing());
}

TEST(KyvSimRun, AWordTheCoreCannotRunStopsItThereAndSaysWhy) {
    RunningChip s("QORB621");
    // 0400 STW R1,21H; 0401 LFW 20H (no given effect); 0402 STW R1,22H; 0403 the trap word.
    ASSERT_EQ(s.Control("set-mem 400 3921 7B20 3922 E710"), "ok");
    ASSERT_EQ(s.Control("set-reg 1 77"), "ok");
    EXPECT_EQ(s.Go(0x400), StopReply);
    EXPECT_NE(s.last.find("stop=0401 refused"), std::string::npos) << s.last;
    EXPECT_EQ(s.Control("core"), "run steps=1 refused=at 0401: LFW: its effect is not given");
    EXPECT_EQ(s.sim.Memory().ReadIram(0x21), 0x77u);
    EXPECT_EQ(s.sim.Memory().ReadIram(0x22), 0u);
    // The return slot names the refused word, as it names a trap word.
    EXPECT_EQ(s.sim.Memory().ReadIram(0x6C), 0x402u);
    // In the sweep model nothing runs at all: the look-ahead stops at the trap word.
    ASSERT_EQ(s.Control("core sweep"), "ok");
    EXPECT_EQ(s.Go(0x400), StopReply);
    EXPECT_NE(s.last.find("stop=0403 trap"), std::string::npos) << s.last;
    EXPECT_EQ(s.Control("core"), "sweep steps=0");
}

// Each program loads R1 (or R7 and R1), runs one instruction and stops at the trap word; the
// frame's context word keeps Z, S and CY in bits 8, 9 and 10. CY starts clear.
TEST(KyvSimRun, ArithmeticLogicAndShiftsLeaveTheFlagsTheJumpsRead) {
    struct Case {
        const char* what;
        const char* program;
        uint32_t r1;
        uint32_t flags; // Z 0x100, S 0x200, CY 0x400
    };
    const Case cases[] = {
        {"INCW FFFF carries to 0", "7901 FFFF 7C01 E710", 0x0000, 0x500},
        {"DECW 1 to 0 borrows nothing", "7901 0001 7D01 E710", 0x0000, 0x500},
        {"DECW 0 borrows", "7901 0000 7D01 E710", 0xFFFF, 0x200},
        {"NOT FFFF is 0, carry kept", "7901 FFFF C1C8 E710", 0x0000, 0x100},
        {"SHL 8001 shifts its top bit out", "7901 8001 F191 E710", 0x0002, 0x400},
        {"SHR 1 shifts its low bit out", "7901 0001 F1D1 E710", 0x0000, 0x500},
        {"SAR 8000 keeps the sign", "7901 8000 F1C1 E710", 0xC000, 0x200},
        {"MUL 100 by 100 does not fit a word", "7907 0100 7901 0100 C1CE E710", 0x0100, 0x500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningChip s("QORB621");
        ASSERT_EQ(s.Control(std::string("set-mem 100 ") + c.program), "ok");
        EXPECT_EQ(s.Go(0x100), StopReply);
        EXPECT_NE(s.last.find(" trap"), std::string::npos) << s.last;
        EXPECT_EQ(s.sim.Memory().ReadIram(0x65), c.r1);
        EXPECT_EQ(s.sim.Memory().ReadIram(12) & 0x700, c.flags);
    }
}

// The line of a traced program: a trace driver's header at 0800 (entries jumping to its RET at
// 0807, its length 8, its FIFO at 0900 as offset and page, the FIFO size 0104) and a FIFO that
// holds a record of three bytes from ring byte 510 on (43 AA, then 00 at byte 0). The program
// calls the driver, then runs `wait`, then the trap word: 0100 LCALL 0800; 0102 wait; trap.
TEST(KyvSimRun, TheLineSendsWhatTheTraceDriverLeftInItsFifoWhileTheProgramRuns) {
    struct Case {
        const char* what;
        const char* sizeWord; // the header's word 6
        const char* wait;
        Bytes reply;
        const char* header; // the FIFO's header after the stop
    };
    const Case cases[] = {
        // LI R1,0; DJNZ R1,$: 65536 steps, more than a slice.
        {"a run past a slice", "0104", "0100 69FF", {0x43, 0xAA, 0xAA, 0x00, 0xAA, 0x55}, "0040 0000 0001 0000"},
        // The stop comes first: the record waits in the FIFO for the host.
        {"a stop within the slice", "0104", "", {0xAA, 0x55}, "0040 0000 01FE 0003"},
        {"no driver's header", "0105", "0100 69FF", {0xAA, 0x55}, "0040 0000 01FE 0003"},
    };
    for (const Case& c : cases) {
        RunningChip s("QORB621");
        ASSERT_EQ(s.Control(std::string("set-mem 800 7806 0008 7804 0000 0100 0000 ") + c.sizeWord + " D1CA"), "ok");
        ASSERT_EQ(s.Control("set-mem 900 0040 0000 01FE 0003 0000"), "ok");
        ASSERT_EQ(s.Control("set-mem A03 AA43"), "ok");
        ASSERT_EQ(s.Control(std::string("set-mem 100 D0CF 0800 ") + c.wait + " E710"), "ok");
        Bytes sent = s.Go(0x100);
        while (s.sim.Executing()) {
            s.sim.Tick(0);
            const Bytes more = s.sim.TakeDue(0);
            sent.insert(sent.end(), more.begin(), more.end());
        }
        EXPECT_EQ(sent, c.reply) << c.what;
        EXPECT_EQ(s.Control("dump mem 900 4"), c.header) << c.what;
    }
}

// 0500 LI R0,5AH; 0501 LI R7,<send routine>; 0502 RCALL R7; 0503 LI R0,42H; 0504 RCALL R7;
// 0505 LI R7,<debug return>; 0507 RJMP R7.
TEST(KyvSimRun, AProgramReportsThroughTheRomAndReturnsToTheMonitor) {
    struct Case {
        const char* chip;
        const char* program;
        const char* returnText;
    };
    const Case cases[] = {
        {"QORC242", "set-mem 500 005A 0703 C74B 0042 C74B D748 0381 C749", "return=0381 monitor"},
        {"QORB621", "set-mem 500 005A D748 03CC C74B 0042 C74B D748 0322 C749", "return=0322 monitor"},
        {"QORA431", "set-mem 500 005A D748 01C1 C74B 0042 C74B D748 0149 C749", "return=0149 monitor"},
    };
    for (const Case& c : cases) {
        RunningChip s(c.chip);
        ASSERT_EQ(s.Control(c.program), "ok");
        // The reports and no stop reply: the program did not stop, it ended.
        EXPECT_EQ(s.Go(0x500), (Bytes{0x5A, 0x42})) << c.chip;
        EXPECT_NE(s.last.find(c.returnText), std::string::npos) << s.last;
        EXPECT_FALSE(s.sim.Executing());
        // The monitor answers again: a read of I/O register 0.
        EXPECT_EQ(s.Send({0x04, 0x00}).size(), 2u) << c.chip;
    }
}

// A word program of a NOR flash at 20000 (unlock, A0, the word), then three reads of the word:
// 0500 LIW DP0H,2; CLRW DP0L; the three command cycles through DP0+R1; LI R0,1234H;
// STX R0,DP0; LX R2,DP0; LX R3,DP0; LX R4,DP0; trap.
TEST(KyvSimRun, AProgramPollingAFlashReadsTheDeviceNotItsOwnWrite) {
    RunningChip s("QORB621");
    ASSERT_EQ(s.Control("nor attach 1 227E 8x1000 at 20000:0:8000"), "ok");
    ASSERT_EQ(s.Control("set-mem 500 7909 0002 7A08 00AA D148 0555 C890 0055 D148 02AA C890 00A0 D148 0555 C890 "
                        "D048 1234 C880 C280 C380 C480 E710"),
              "ok");
    EXPECT_EQ(s.Go(0x500), StopReply);
    KyvSimMemory& memory = s.sim.Memory();
    // The part is busy for its first reads (bit 7 the complement of the data's), then done.
    EXPECT_EQ(memory.ReadIram(0x66) & 0x80, 0x80u);
    EXPECT_EQ(memory.ReadIram(0x68), 0x1234u);
    EXPECT_EQ(s.Control("nor dump 0 1"), "1234");
}

TEST(KyvSimRun, ALineFaultReplacesOrSwallowsWhatAProgramReports) {
    for (int fault : {0x00, -1}) {
        KyvSimChip chip = *FindChip("QORC242");
        chip.sentByte = fault;
        RunningChip s(chip);
        ASSERT_EQ(s.Control("set-mem 500 005A 0703 C74B D748 0381 C749"), "ok");
        EXPECT_EQ(s.Go(0x500), fault < 0 ? Bytes{} : Bytes{0x00}) << fault;
    }
}

} // namespace
} // namespace qor::kyvsim
