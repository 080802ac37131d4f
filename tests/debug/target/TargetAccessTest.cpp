// The target-access layer against the simulated Kyv core: registers read from and written to the
// stop frame the monitor saved, software, hardware and cache breakpoints, starting the core with
// a temporary stop, the DSP and Wyx words, and the project file's breakpoint lines.
#include "debug/target/TargetAccess.h"
#include "common/Numbers.h"
#include "common/TargetProfile.h"
#include "debug/link/MSComm.h"
#include "debug/target/ProjectBreakpoints.h"
#include "debug/target/TargetLocation.h"
#include "tests/debug/support/HaltedTargetOnKyvSim.h"
#include "tests/debug/support/HexImageText.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qor {
namespace {

using test::LinkOnKyvSim;
using Lines = std::vector<std::string>;
namespace R = CoreRegister;

using test::Hex;

using test::Contains;

using Target = test::HaltedTarget;
using test::Profile;

// ---- Registers ------------------------------------------------------------------------------

TEST(TargetAccess, QorcRegistersComeFromTheFrameTheContextWordNames) {
    Target t("QORC220");
    ASSERT_TRUE(t.ok);
    // Context 0x0405: frame base 5, flags 1; R3 lies at base + 4 + 3, which is word 12 itself.
    ASSERT_EQ(t.Ask("set-iram C 405"), "ok");
    ASSERT_EQ(t.Ask("set-iram 9 1111"), "ok");
    ASSERT_EQ(t.Ask("set-iram 11 1234"), "ok");
    ASSERT_EQ(t.Ask("set-iram 18 5678"), "ok");
    ASSERT_EQ(t.Ask("set-iram 19 9ABC"), "ok");
    TargetAccess& a = t.Access();
    a.ResetRegisterCache(false);
    EXPECT_EQ(a.GetCoreRegister(R::R0 + 3), 0x0405u);
    EXPECT_EQ(a.GetCoreRegister(R::SP), 18u);
    EXPECT_EQ(a.GetCoreRegister(R::Flags), 1u);
    EXPECT_EQ(a.FrameBase(), 5);
    EXPECT_EQ(a.GetCoreRegister(R::R0), 0x1111u);
    // The saved return address is one past the stopping instruction.
    EXPECT_EQ(a.GetCoreRegister(R::IP), 0x1233u);
    EXPECT_EQ(a.GetCoreRegister(R::DR4), 0x9ABC5678u);

    // A running core is not read, and its cache stays unknown.
    a.ResetRegisterCache(false);
    a.SetRunState(3);
    EXPECT_FALSE(a.ReadCoreRegister(R::R0));
    EXPECT_EQ(a.GetCoreRegister(R::SP), UnknownValue);
}

TEST(TargetAccess, QorA42xFramesLieFurtherUpAndKeepFlagsInContextBits8To10) {
    Target t("QORA421");
    ASSERT_TRUE(t.ok);
    // 0x0405: base 5 (8 bits), bit 10 set: carry.
    ASSERT_EQ(t.Ask("set-iram C 405"), "ok");
    ASSERT_EQ(t.Ask("set-iram 10 3333"), "ok"); // base + 8 + 3
    TargetAccess& a = t.Access();
    a.ResetRegisterCache(false);
    EXPECT_EQ(a.GetCoreRegister(R::SP), 5u + 17u);
    EXPECT_EQ(a.GetCoreRegister(R::R0 + 3), 0x3333u);
    EXPECT_EQ(a.GetCoreRegister(R::Flags), CoreFlag::Carry);
    // DR4-DR7 exist on QORCxxx chips only.
    EXPECT_FALSE(a.ReadCoreRegister(R::DR4));
}

// The register table of each family, register -> internal RAM word. DR4-DR7 are read from the
// word pair 2n + 8 / 2n + 9 with n the row's index (8 to 11); should a chip show otherwise, the
// pair is one line in LocateCoreRegister.
TEST(TargetAccess, RegisterTablePerFamily) {
    auto table = [](uint16_t family, bool bank) {
        std::string text;
        for (int index = 0; index < R::Count; ++index) {
            const RegisterLocation at = LocateCoreRegister({family, bank, 0x40}, index);
            std::string where;
            switch (at.source) {
            case RegisterSource::Word:
                where = Hex(at.address, 1);
                break;
            case RegisterSource::WordPair:
                where = Hex(at.address, 1) + "/" + Hex(at.highAddress, 1);
                break;
            case RegisterSource::SavedIp:
                where = "[" + Hex(at.address, 1) + "]" + (at.adjustIp ? "-1" : "");
                break;
            case RegisterSource::StackPointer:
                where = Hex(StackPointerOf({family, bank, 0x40}), 1);
                break;
            case RegisterSource::ContextFlags:
                where = "ctx";
                break;
            case RegisterSource::NotOnChip:
                where = "-";
                break;
            }
            text += std::string(text.empty() ? "" : " ") + CoreRegisterName(index) + "=" + where;
        }
        return text;
    };
    EXPECT_EQ(table(monitor::FamilyQorCxxx, false),
              "R0=44 R1=45 R2=46 R3=47 R4=48 R5=49 R6=4A R7=4B DR4=18/19 DR5=1A/1B DR6=1C/1D DR7=1E/1F "
              "DP0L=40 DP0H=41 DP1L=42 DP1H=43 XSPL=E XSPH=F BP=D IP=[4C]-1 SP=4D FLAGS=ctx");
    EXPECT_EQ(table(monitor::FamilyQorB6xx, false),
              "R0=44 R1=45 R2=46 R3=47 R4=48 R5=49 R6=4A R7=4B DR4=- DR5=- DR6=- DR7=- "
              "DP0L=40 DP0H=41 DP1L=42 DP1H=43 XSPL=E XSPH=F BP=D IP=[4C]-1 SP=4D FLAGS=ctx");
    EXPECT_EQ(table(monitor::FamilyQorA42x, false),
              "R0=48 R1=49 R2=4A R3=4B R4=4C R5=4D R6=4E R7=4F DR4=- DR5=- DR6=- DR7=- "
              "DP0L=46 DP0H=47 DP1L=A DP1H=B XSPL=E XSPH=F BP=D IP=[50]-1 SP=51 FLAGS=ctx");
    EXPECT_EQ(table(monitor::FamilyQorCxxx, true),
              "R0=8000 R1=8001 R2=8002 R3=8003 R4=8004 R5=8005 R6=8006 R7=8007 DR4=8018/8019 DR5=801A/801B "
              "DR6=801C/801D DR7=801E/801F DP0L=8008 DP0H=8009 DP1L=800A DP1H=800B XSPL=800E XSPH=800F BP=800D "
              "IP=[83FE] SP=40 FLAGS=ctx");
}

TEST(TargetAccess, WritesGoWhereReadsComeFrom) {
    Target t("QORC220");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-iram C 405"), "ok");
    TargetAccess& a = t.Access();
    a.ResetRegisterCache(false);
    // IP is written as given; reading it back takes the one off.
    EXPECT_TRUE(a.WriteCoreRegister(R::IP, 0x1234));
    EXPECT_EQ(t.Dump("iram 11"), "001234");
    a.ResetRegisterCache(false);
    EXPECT_EQ(a.GetCoreRegister(R::IP), 0x1233u);

    EXPECT_TRUE(a.WriteCoreRegister(R::R0 + 1, 0xBEEF));
    EXPECT_FALSE(a.WriteCoreRegister(R::R0 + 1, 0xBEEF)); // unchanged: nothing written
    EXPECT_EQ(t.Dump("iram A"), "00BEEF");
    EXPECT_TRUE(a.WriteCoreRegister(R::DR4 + 1, 0x12345678));
    EXPECT_EQ(t.Dump("iram 1A 2"), "005678 001234");

    // Flags go back into the context word over the frame base.
    EXPECT_TRUE(a.SetFlagBit(4, true));
    EXPECT_FALSE(a.SetFlagBit(4, true));
    EXPECT_EQ(t.Dump("iram C"), Hex((0x11u << 10) | 5, 6));
    // SP is only cached.
    EXPECT_TRUE(a.WriteCoreRegister(R::SP, 0x40));
    EXPECT_EQ(t.Dump("iram C"), Hex((0x11u << 10) | 5, 6));
}

TEST(TargetAccess, FlagsOfOlderChipsGoToContextBits8To10) {
    Target t("QORB621");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-iram C 0030"), "ok");
    TargetAccess& a = t.Access();
    a.ResetRegisterCache(false);
    EXPECT_TRUE(a.WriteCoreRegister(R::Flags, CoreFlag::Zero | CoreFlag::Sign));
    EXPECT_EQ(t.Dump("iram C"), "0330");
    a.ResetRegisterCache(false);
    EXPECT_EQ(a.GetCoreRegister(R::Flags), CoreFlag::Zero | CoreFlag::Sign);
}

// ---- Breakpoints ----------------------------------------------------------------------------

TEST(TargetAccess, ArmingPlantsTheTrapAndRemovingPutsTheWordBack) {
    Target t("QORB621");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-mem 200 1111 2222"), "ok");
    // The code itself holds the trap word here.
    ASSERT_EQ(t.Ask("set-mem 300 E710"), "ok");
    TargetAccess& a = t.Access();
    TargetBreakpoint* first = a.AddSourceBreakpoint(0x201, "/p/main.c", 12);
    TargetBreakpoint* planted = a.AddListingBreakpoint(0x300, 40);
    ASSERT_TRUE(first && planted);
    EXPECT_EQ(a.AddSourceBreakpoint(0x201, "/p/other.c", 3), nullptr);
    EXPECT_TRUE(a.ArmBreakpoints(true));
    EXPECT_EQ(t.Dump("mem 200 2"), "1111 E710");
    EXPECT_EQ(first->savedWord, 0x2222);
    EXPECT_FALSE(first->pending);
    EXPECT_EQ(planted->savedWord, TargetBreakpoint::None);
    // Nothing pending any more; arming all again keeps the word saved the first time.
    EXPECT_FALSE(a.ArmBreakpoints(true));
    EXPECT_TRUE(a.ArmBreakpoints(false));
    EXPECT_EQ(first->savedWord, 0x2222);

    // A running core takes no writes: removal with repair is refused and nothing changes.
    a.SetRunState(3);
    EXPECT_FALSE(a.RemoveBreakpoint(first, true));
    EXPECT_EQ(a.CountBreakpoints(std::nullopt), 2);
    a.SetRunState(ITargetAccess::RunStateHalted);

    EXPECT_TRUE(a.RemoveBreakpoint(first, true));
    EXPECT_EQ(t.Dump("mem 201"), "2222");
    // The trap word the code held is never replaced by 0xFFFF.
    EXPECT_TRUE(a.RemoveBreakpoint(planted, true));
    EXPECT_EQ(t.Dump("mem 300"), "E710");
    EXPECT_EQ(a.CountBreakpoints(std::nullopt), 0);
}

TEST(TargetAccess, BreakpointListKeepsOrderAndValidationMarks) {
    TargetBreakpointList list;
    list.AddSource(0x300, "/p/Main.c", 30);
    list.AddSource(0x100, "/p/main.c", 10);
    list.AddSource(0x200, "/p/util.c", 20);
    list.Insert(TargetBreakpoint::None);
    Lines order;
    for (const TargetBreakpoint& b : list.Items())
        order.push_back(std::to_string(b.address));
    EXPECT_EQ(order, (Lines{"-1", "256", "512", "768"}));
    EXPECT_EQ(list.Count(std::nullopt), 3);
    EXPECT_EQ(list.Count("/P/MAIN.C"), 2);
    EXPECT_EQ(list.Unmark("/p/MAIN.c"), 2);
    // Deletion compares the file exactly.
    EXPECT_EQ(list.DeleteUnmarked("/p/main.c"), 1);
    EXPECT_NE(list.Find(0x300), nullptr);
    EXPECT_EQ(list.DeleteUnmarked(std::nullopt), 1);
    EXPECT_EQ(list.Count(std::nullopt), 1);
}

TEST(TargetAccess, HardwareSlotsFillTheBreakRegisters) {
    Target t("QORB621");
    ASSERT_TRUE(t.ok);
    TargetAccess& a = t.Access();
    EXPECT_FALSE(a.SetHardwareBreakpoint(0, 0x12345));
    EXPECT_FALSE(a.SetHardwareBreakpoint(2, 0x40010));
    EXPECT_EQ(t.Dump("io C0 5"), "2345 0000 0010 0000 0101");
    EXPECT_EQ(t.Dump("io A9"), "0055");
    // Out of range: nothing happens.
    a.SetHardwareBreakpoint(4, 0x100);
    a.SetHardwareBreakpoint(1, 0x80000);
    EXPECT_EQ(a.HardwareSlot(1), 0u);

    // The core stops on an enabled slot and not on a freed one.
    a.SetHardwareBreakpoint(1, 0x0345);
    a.SetHardwareBreakpoint(2, 0);
    EXPECT_EQ(t.Dump("io A9"), "0033");
    ASSERT_TRUE(t.Link().Commands().Go(0x0300));
    EXPECT_EQ(t.Link().Protocol().ReadReplyWord(), TargetAccess::StopReply);
    EXPECT_TRUE(Contains(t.sim.Transcript(), "GO a=0300 start=0300 stop=0345 hw -> AA 55"));
    // While the core runs the slots are only remembered.
    a.SetRunState(3);
    a.SetHardwareBreakpoint(3, 0x0400);
    EXPECT_EQ(t.Dump("io A9"), "0033");
}

// ---- Running --------------------------------------------------------------------------------

TEST(TargetAccess, GoUntilStopsOnThePlantedTrapAndTakesItOutAgain) {
    Target t("QORB621");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-mem 100 1000 1001 1002 1003"), "ok");
    ASSERT_EQ(t.Ask("set-reg 3 BEEF"), "ok");
    TargetAccess& a = t.Access();
    EXPECT_TRUE(a.GoUntil(0x100, 0x102));
    EXPECT_TRUE(Contains(t.sim.Transcript(), "GO a=0100 start=0100 stop=0102 trap -> AA 55"));
    EXPECT_EQ(t.Dump("mem 100 4"), "1000 1001 1002 1003");
    // The registers are those of the new stop.
    EXPECT_EQ(a.GetCoreRegister(R::IP), 0x102u);
    EXPECT_EQ(a.GetCoreRegister(R::R0 + 3), 0xBEEFu);

    // A monitor that answers wrongly: the call fails, and the program word is back all the same.
    ASSERT_EQ(t.Ask("set-stop-reply 1234"), "ok");
    EXPECT_FALSE(a.GoUntil(0x100, 0x103));
    EXPECT_TRUE(Contains(t.sim.Transcript(), "stop=0103 trap -> 34 12"));
    EXPECT_EQ(t.Dump("mem 103"), "1003");
}

TEST(TargetAccess, QorcGoUntilStartsThroughTheContextWordAndSetsTheMonitorsDivisor) {
    Target t("QORC220");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-iram C 405"), "ok");
    ASSERT_EQ(t.Ask("set-io FE F0"), "ok");
    ASSERT_EQ(t.Ask("set-mem 2000 5555 6666"), "ok");
    // The application selects the fourth oscillator (12.288 MHz) in word 0x401 of its bank.
    auto image = std::make_unique<ProgramImage>();
    image->SetSize(0x402);
    image->WordAt(0x401) = 4;
    TargetAccess& a = t.Access();
    a.SetApplicationImage(std::move(image));
    EXPECT_TRUE(a.GoUntil(0x2000, 0x2001));
    const Lines transcript = t.sim.Transcript();
    EXPECT_TRUE(Contains(transcript, "WrIram a=00C v=000404")) << ::testing::PrintToString(transcript);
    EXPECT_TRUE(Contains(transcript, "WrIram a=004 v=002000"));
    EXPECT_TRUE(Contains(transcript, "GO a=000F start=2000 stop=2001 trap -> AA 55"));
    // 12 MHz / 16 steps per unit: 12.288 MHz needs 16 units (256 - 16 = 0xF0).
    EXPECT_EQ(t.Dump("iram 3E0 3"), "005376 005474 0000F0");
    EXPECT_EQ(t.Dump("mem 2001"), "6666");
}

TEST(TargetAccess, PathModeStopsWhereTheScriptSaysAndHaltStopsAFreeRun) {
    Target t("QORB621");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-path 110 120"), "ok");
    MSComm& link = t.Link();
    ASSERT_TRUE(link.Commands().Go(0x100));
    EXPECT_EQ(link.Protocol().ReadReplyWord(), TargetAccess::StopReply);
    ASSERT_TRUE(link.Commands().GoRun());
    EXPECT_EQ(link.Protocol().ReadReplyWord(), TargetAccess::StopReply);
    // Nothing planted: the core runs until it is told to stop.
    ASSERT_TRUE(link.Commands().Go(0x100));
    t.sim.Settle();
    ASSERT_EQ(t.Ask("halt"), "ok");
    EXPECT_EQ(link.Protocol().ReadReplyWord(), TargetAccess::StopReply);
    const Lines transcript = t.sim.Transcript();
    EXPECT_TRUE(Contains(transcript, "GO a=0100 start=0100 stop=0110 path -> AA 55"));
    // GR goes on from the return slot, which the stop left past the stopping instruction.
    EXPECT_TRUE(Contains(transcript, "GR v=00 start=0111 stop=0120 path -> AA 55"));
    EXPECT_TRUE(Contains(transcript, "halt start=0100 stop=0100 halt -> AA 55"));
}

// ---- Cache mode -----------------------------------------------------------------------------

struct CacheTarget : Target {
    static constexpr uint32_t TagBase = 0x08E81000;
    explicit CacheTarget(int ways) : Target("QORC242", {"--cache", std::to_string(ways) + ",8E81000,100000"}) {
        if (!ok)
            return;
        TargetProfile profile = Profile("QORC242");
        profile.codeMapping = CodeMappingCache;
        Link().UseProfile(profile);
        Link().Session().cache.SetLayout(ways, TagBase, {0x0007, 0x0207, 0x0407, 0x0607});
        access->BindChip(profile);
    }
};

TEST(TargetAccess, CacheStopPointWritesTheLineAndClaimsItInTheLastWay) {
    CacheTarget t(1);
    ASSERT_TRUE(t.ok);
    TargetAccess& a = t.Access();
    ASSERT_TRUE(a.CacheMode());
    auto image = std::make_unique<ProgramImage>();
    image->SetSize(0x3456);
    for (uint32_t i = 0; i < 6; ++i)
        image->WordAt(0x3450 + i) = static_cast<uint16_t>(0xA000 + i);
    a.SetApplicationImage(std::move(image));
    EXPECT_TRUE(a.SetCacheBreakpoint(0x3457));
    // Line 0x3450 at word 0x1450 of the data bank; words beyond the image read 0xFFFF.
    EXPECT_EQ(t.Dump("mem 8E91450 8"), "A000 A001 A002 A003 A004 A005 FFFF E710");
    // Tag address: (0x3457 / 8) modulo 1024 = 0x28A; bits 3-8 hold address bits 13-18 (1).
    EXPECT_EQ(t.Dump("mem 8E8128A"), "000F");
    a.RestoreCacheTags(0x3457);
    EXPECT_EQ(t.Dump("mem 8E8128A"), "0007");
}

TEST(TargetAccess, CacheModeBreakpointsTakeSlotsOneToThree) {
    CacheTarget t(2);
    ASSERT_TRUE(t.ok);
    TargetAccess& a = t.Access();
    for (int32_t address : {0x1000, 0x1100, 0x1200, 0x1300})
        ASSERT_NE(a.InsertBreakpoint(address), nullptr);
    a.ArmBreakpoints(false);
    EXPECT_EQ(a.FindBreakpoint(0x1000)->slot, 1);
    EXPECT_EQ(a.FindBreakpoint(0x1200)->slot, 3);
    // The fourth finds no slot and leaves the flash alone.
    EXPECT_EQ(a.FindBreakpoint(0x1300)->slot, 0);
    EXPECT_EQ(t.Dump("mem 1300"), "FFFF");
    EXPECT_EQ(a.CacheSlotMap(), 0xEu);
    EXPECT_EQ(t.Dump("io C1 3"), "1000 1100 1200");
    a.ClearBreakpoints(true);
    EXPECT_EQ(t.Dump("io A9"), "0000");
    EXPECT_EQ(a.CacheSlotMap(), 0u);

    // Cleared while the core runs: the target is left alone, but the slots are free again.
    ASSERT_NE(a.InsertBreakpoint(0x1000), nullptr);
    a.ArmBreakpoints(false);
    EXPECT_EQ(a.HardwareSlot(1), 0x1000u);
    a.SetRunState(3);
    a.ClearBreakpoints(true);
    EXPECT_EQ(t.Dump("io A9"), "0022");
    EXPECT_EQ(a.HardwareSlot(1), 0u);
}

TEST(TargetAccess, CacheModeGoUntilPlantsInTheCacheAndDropsTheLineAfterwards) {
    CacheTarget t(2);
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("set-iram C 405"), "ok");
    ASSERT_EQ(t.Ask("set-path 3457"), "ok");
    TargetAccess& a = t.Access();
    EXPECT_TRUE(a.GoUntil(0x3400, 0x3457));
    EXPECT_EQ(t.Dump("mem 8E8128A"), "0007");
    EXPECT_EQ(t.Dump("mem 8E8168A"), "0207");
    // The flash itself was never written.
    EXPECT_EQ(t.Dump("mem 3457"), "FFFF");
}

// ---- DSP and Wyx ----------------------------------------------------------------------------

TEST(TargetAccess, DspWordsOfQorAChipsAndWyxWordsOfTheLaterOnes) {
    {
        Target t("QORA430");
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask("set-dsp 7 ABCD"), "ok");
        TargetAccess& a = t.Access();
        // The simulated monitor answers 0 to opcode 7: the high half.
        EXPECT_EQ(a.ReadDspWord32(7), 0x0000ABCDu);
        EXPECT_EQ(a.ReadDspWord24(7), 0x00000ABCu);
        EXPECT_EQ(a.ReadWyx(1, 2), TargetAccess::NoWyxWord);
        EXPECT_EQ(a.SetWyxBreak(1, 2), TargetAccess::NoWyxBreak);
        EXPECT_EQ(a.WaitWyxBreak(1, 2), TargetAccess::NoWyxBreak);
    }
    {
        Target t("QORC242");
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask("set-dsp 20001 123456"), "ok");
        TargetAccess& a = t.Access();
        t.sim.Settle();
        const size_t before = t.sim.Transcript().size();
        EXPECT_EQ(a.ReadDspWord24(1), TargetAccess::NoDspWord);
        a.WriteDspWord(1, 5);
        t.sim.Settle();
        EXPECT_EQ(t.sim.Transcript().size(), before); // no traffic
        EXPECT_EQ(a.ReadWyx(1, 2), 0x123456u);
        a.WriteWyx(1, 3, 0x654321);
        EXPECT_EQ(t.Dump("dsp 30001"), "654321");
        // The break state of Wyx core 2 as a scenario set it.
        ASSERT_EQ(t.Ask("set-wyx-status 2 0081"), "ok");
        ASSERT_EQ(t.Ask("set-wyx-break 2 5 ABCDEF"), "ok");
        EXPECT_EQ(a.WaitWyxBreak(0x100, 2), 0x81u);
        EXPECT_EQ(a.ReadWyxBreakData(5, 2), 0xABCDEFu);
        a.SetRunState(3);
        EXPECT_EQ(a.ReadWyx(1, 2), UnknownValue);
    }
}

// ---- Session ------------------------------------------------------------------------------

// The I/O writes to the QSPI controller (96-99) and the reads of the SRAM's window, in order.
Lines QspiTraffic(const Lines& transcript) {
    Lines traffic;
    for (const std::string& line : transcript) {
        if (line.rfind("WrIo r=6", 0) == 0)
            traffic.push_back(line.substr(5, 11));
        else if (line.rfind("RdXtMem lo=0000 hi=4000", 0) == 0)
            traffic.push_back("read");
        else if (line.rfind("WrXtMem lo=0000 hi=4000", 0) == 0)
            traffic.push_back("write " + line.substr(line.find("v=") + 2, 4));
    }
    return traffic;
}

TEST(TargetAccess, PrepareTargetSetsTheQspiSramUpByItsPart) {
    // Window 0x40000000 (bits 14-15), h = 3 << 1, timing 0x23, low bits 5 / 4.
    struct Case {
        const char* part;
        uint16_t word;
        Lines traffic;
    };
    const Lines opening = {"r=63 v=0010", "r=61 v=0000", "r=60 v=0203", "read"};
    auto with = [&](Lines rest) {
        Lines all = opening;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    const Case cases[] = {
        {"APS6404", 0x5A35,
         with({"r=62 v=0080", "r=60 v=6603", "write 0000",  "r=60 v=9903", "write 0000",  "r=62 v=0096", "r=60 v=0203",
               "r=61 v=0004", "read",        "r=62 v=0496", "r=61 v=0006", "r=60 v=FF9F", "read",        "read",
               "read",        "read",        "r=62 v=0096", "r=63 v=0023", "r=61 v=0165", "r=60 v=38EB"})},
        {"23LC1024", 0x5A34,
         with({"r=62 v=0086", "r=60 v=FF03", "write 0000", "r=62 v=008E", "r=60 v=0103", "write 0040", "r=61 v=0004",
               "r=60 v=0203", "r=62 v=0096", "r=63 v=0023"})},
        {"OTHER", 0x5A35, opening},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        Target t("QORC242");
        ASSERT_TRUE(t.ok);
        const TargetProfile profile = Profile("QORC242 INTRAM(32k)+EXTQSRAM(8M)");
        ASSERT_EQ(profile.kindA, MemoryKind::QspiSram);
        t.Access().SetQspiSram(c.word, c.part);
        ASSERT_EQ(t.Access().PrepareTarget(nullptr, 0, false, profile, 0, 0), MSComm::LinkOk);
        EXPECT_EQ(t.Access().FamilyId(), monitor::FamilyQorCxxx);
        Lines transcript = t.sim.Transcript();
        // What follows the link's own chip set-up (its internal RAM check comes last).
        size_t from = 0;
        for (size_t i = 0; i < transcript.size(); ++i) {
            if (transcript[i].rfind("WrIram a=080", 0) == 0)
                from = i + 1;
        }
        EXPECT_EQ(QspiTraffic(Lines(transcript.begin() + static_cast<std::ptrdiff_t>(from), transcript.end())),
                  c.traffic);
    }
}

class FixedQspiCatalog : public QspiCatalogIf {
public:
    std::string GetDriverFolder() const override { return {}; }
    bool ScanTdfFolder(const std::string&, std::string&) override { return true; }
    std::shared_ptr<const QspiDeviceDescription> GetQspiDriverParameters(const BoardQspiSettings&,
                                                                         std::string&) override {
        return nullptr;
    }
    QspiControllerWords ComputeQspiControllerSettings(const QspiDeviceDescription&, bool dual,
                                                      bool singleBit) const override {
        return {0x1111, 0x2222, static_cast<uint16_t>(dual ? 0x3331 : 0x3330),
                static_cast<uint16_t>(singleBit ? 0x4441 : 0x4440)};
    }
};

TEST(TargetAccess, QspiControllerTakesTheFlagWordFirst) {
    Target t("QORC242");
    ASSERT_TRUE(t.ok);
    TargetAccess& a = t.Access();
    EXPECT_FALSE(a.ConfigureQspiController(TargetAccess::QspiControllerIo));
    FixedQspiCatalog catalog;
    a.SetQspiDevice(std::make_shared<QspiDeviceDescription>(), true, false, &catalog);
    EXPECT_TRUE(a.ConfigureQspiController(TargetAccess::QspiControllerIo));
    Lines writes;
    for (const std::string& line : t.sim.Transcript()) {
        if (line.rfind("WrIo", 0) == 0)
            writes.push_back(line);
    }
    EXPECT_EQ(writes, (Lines{"WrIo r=67 v=4440 -> AC", "WrIo r=64 v=1111 -> AC", "WrIo r=65 v=2222 -> AC",
                             "WrIo r=66 v=3331 -> AC"}));
}

// ---- Project file -------------------------------------------------------------------------

TEST(TargetAccess, BreakpointsCrossToAndFromTheProjectFilesRecords) {
    TargetBreakpointList saved;
    saved.AddSource(0x1234, "/work/proj/src/main.c", 12);
    saved.AddSource(0x40, "/work/lib/util.s", 7);
    saved.AddListing(0x50, 99);
    const std::vector<KyvBreakpoint> records = ProjectBreakpoints(saved);
    ASSERT_EQ(records.size(), 2u); // a listing breakpoint has no source to keep
    EXPECT_EQ(records[0].file, "/work/lib/util.s");
    EXPECT_EQ(records[1].line, 12);
    EXPECT_EQ(records[1].address, 0x1234);

    TargetBreakpointList loaded;
    AddProjectBreakpoints(records, loaded);
    AddProjectBreakpoints({{"/work/other.c", 5, 0x40}, {"/work/none.c", UnknownValueSigned, UnknownValueSigned}},
                          loaded);
    ASSERT_EQ(loaded.Items().size(), 3u); // one breakpoint per address
    EXPECT_EQ(loaded.Find(0x40)->sourceFile, "/work/lib/util.s");
    EXPECT_EQ(loaded.Find(TargetBreakpoint::None)->sourceLine, TargetBreakpoint::None);
    const std::vector<KyvBreakpoint> again = ProjectBreakpoints(loaded);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1].file, records[0].file);
    EXPECT_EQ(again[2].address, records[1].address);
}

// ---- Shared pieces --------------------------------------------------------------------------

TEST(TargetAccess, LocationWordOrderFollowsTheKind) {
    TargetLocation location;
    EXPECT_TRUE(location.highWordFirst);
    for (uint8_t kind = 0; kind <= LastLocationKind; ++kind) {
        location.Set(static_cast<LocationKind>(kind), 0x100);
        const bool lowFirst = kind == 6 || kind == 7 || kind == 10;
        EXPECT_EQ(location.highWordFirst, !lowFirst) << int(kind);
        EXPECT_EQ(location.Combine(0x1234, 0x5678), lowFirst ? 0x56781234u : 0x12345678u) << int(kind);
    }
}

// ---- Internal RAM ---------------------------------------------------------------------------

// A run of internal-RAM words reads as the single reads do, in a few waits for the line: the
// 24-bit words of a QORCxxx chip beyond one batch, and the byte-addressed internal RAM of an older
// chip, which ends at 0xFF.
TEST(TargetAccess, InternalRamRunsReadAsSingleWordsInAFewBatches) {
    struct Case {
        const char* chip;
        uint16_t start;
        size_t count;
        size_t maxWrites;
        bool endsAtFF;
    };
    const Case cases[] = {{"QORC220", 0x3F0, 300, 4, false}, {"QORB621", 0xE0, 48, 1, true}};
    for (const Case& c : cases) {
        Target t(c.chip);
        ASSERT_TRUE(t.ok) << c.chip;
        for (uint32_t i = 0; i < c.count; i += 7)
            ASSERT_EQ(t.Ask("set-iram " + Hex(c.start + i, 3) + " " + Hex(0xA51234 + i * 0x10101, 6)), "ok");
        TargetAccess& a = t.Access();
        const size_t writesBefore = t.sim.Capture().hostWrites.size();
        std::vector<uint32_t> run(c.count);
        a.ReadIramWords(c.start, c.count, run.data());
        t.sim.Settle();
        EXPECT_LE(t.sim.Capture().hostWrites.size() - writesBefore, c.maxWrites) << c.chip;
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(run[i], a.ReadIramWord(static_cast<uint16_t>(c.start + i))) << c.chip << " word " << i;
        EXPECT_NE(run[7], 0u) << c.chip;
        if (c.endsAtFF) {
            EXPECT_EQ(run.back(), UnknownValue);
        }
    }
}

TEST(TargetAccess, RecordingDoubleKeepsWhatViewsAsk) {
    test::RecordingTargetAccess fake;
    fake.SetRegister(R::IP, 0x120);
    EXPECT_EQ(fake.GetCoreRegister(R::IP), UnknownValue);
    fake.SetRunState(ITargetAccess::RunStateHalted);
    EXPECT_EQ(fake.GetCoreRegister(R::IP), 0x120u);
    fake.AddSourceBreakpoint(0x100, "a.c", 1);
    fake.SetGoUntilResult(false);
    EXPECT_FALSE(fake.GoUntil(0x100, 0x104));
    EXPECT_TRUE(fake.ArmBreakpoints(true));
    EXPECT_EQ(fake.Calls(), (Lines{"GoUntil 0100 0104", "ArmBreakpoints 1"}));
}

} // namespace
} // namespace qor
