// The programming engine over the simulated chip: the B7x0 split of one image over embedded
// flash and both external windows, the targets' refusals, and a table of failures (a memory
// that does not keep its words, an abort, a stuck page in each device kind) none of which may
// end with a success line.
#include "programmer/FlashResult.h"
#include "programmer/TdfFile.h"
#include "tests/programmer/support/EngineTarget.h"
#include "tests/programmer/support/ParallelFlashData.h"
#include "tests/support/FixturePath.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qor {
namespace {

using test::EngineTarget;
namespace T = ProgrammingTarget;

std::string Hex(uint32_t value, int digits = 4) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// A QORB720 running its code from internal RAM (where the block driver goes), with a CFI NOR
// flash behind both external windows: the low one (I/O 13 bit 2 set) shows the part's words
// 0-1FFFF at 20000, the high one its words from 20000 on at their own addresses. The embedded
// flash reads at its base, 0A000000.
struct B7x0Board : EngineTarget {
    B7x0Board() : EngineTarget("QORB720 INTRAM", {"--chip", "QORB720"}) {
        Tell("set-io 18 1");
        Tell("flash-at-base");
        Tell("nor attach 0001 227E 3Fx8000,8x1000 cfi buffer 10 at 20000:0:20000 when D:4:4 "
             "at 20000:20000:1E0000 when D:4:0");
        set.ParallelDriver().UseDescription(test::ParallelDescription("Cfi.TDF"));
    }
    std::string Nor(uint32_t address, uint32_t count = 1) {
        return Ask("nor dump " + Hex(address, 1) + " " + Hex(count, 1));
    }
};

std::string Words(const std::vector<uint16_t>& image, size_t first, size_t count) {
    std::string text;
    for (size_t i = first; i < first + count; ++i)
        text += (text.empty() ? "" : " ") + Hex(i < image.size() ? image[i] : 0xFFFF);
    return text;
}

TEST(ProgrammingEngine, B7x0ImageIsSplitOverEmbeddedFlashAndBothWindowsErasedFirst) {
    B7x0Board t;
    ASSERT_TRUE(t.ok);
    const std::vector<uint16_t> image = test::Pattern(0x28000, 0x1357);
    t.Load(image);
    t.set.SetTarget(T::EmbeddedParallel);
    std::string error;
    ASSERT_TRUE(t.set.ProgramDevice(t.Flash(), error)) << error;
    EXPECT_EQ(t.LastResult(), "Parallel Flash: Program and Verify Success");

    // The embedded part: 0-3FFF, and nothing beyond it.
    EXPECT_EQ(t.Ask("dump mem A000000 2"), Words(image, 0, 2));
    EXPECT_EQ(t.Ask("dump mem A003FFE 3"), Words(image, 0x3FFE, 2) + " FFFF");
    // The part's words through both windows.
    EXPECT_EQ(t.Nor(0x3FFF, 2), "FFFF " + Words(image, 0x4000, 1));
    EXPECT_EQ(t.Nor(0x1FFFF, 2), Words(image, 0x1FFFF, 2));
    EXPECT_EQ(t.Nor(0x27FFF, 2), Words(image, 0x27FFF, 1) + " FFFF");

    // Both erases, 0x1C000 words in the low window and 0x8000 in the high one, before the first
    // word is programmed: the sector erase confirmations all come before the block driver's
    // first program call.
    const std::vector<std::string> transcript = t.Transcript();
    size_t firstProgram = transcript.size(), erases = 0, erasesBefore = 0, lastEraseHigh = 0;
    for (size_t i = 0; i < transcript.size(); ++i) {
        const std::string& line = transcript[i];
        if (firstProgram == transcript.size() && line.find(" driver 10 ") != std::string::npos)
            firstProgram = i;
        if (line.find("v=0030") != std::string::npos) {
            ++erases;
            erasesBefore += i < firstProgram ? 1 : 0;
            lastEraseHigh = line.find("hi=0002") != std::string::npos ? 1 : 0;
        }
    }
    ASSERT_LT(firstProgram, transcript.size());
    EXPECT_EQ(erases, 5u); // sectors 0-3 through the low window, sector 4 through the high one
    EXPECT_EQ(erasesBefore, erases);
    EXPECT_EQ(lastEraseHigh, 1u);

    // The same image verifies part by part.
    t.Flash().ClearLog();
    ASSERT_TRUE(t.set.VerifyDevice(t.Flash(), error)) << error;
    EXPECT_EQ(t.LastResult(), "Parallel Flash: Verify Success");
    // The image keeps its start for the next operation.
    EXPECT_EQ(t.set.ImageStart(), 0u);
    EXPECT_EQ(t.set.ImageEnd(), image.size());
}

// The bytes of image words [first, first + count) as "qspi dump" shows a single device's bytes.
std::string QspiBytes(const std::vector<uint16_t>& image, size_t first, size_t count) {
    std::string text;
    for (size_t i = first; i < first + count; ++i)
        text += (text.empty() ? "" : " ") + Hex(image[i] & 0xFF, 2) + " " + Hex(image[i] >> 8, 2);
    return text;
}

// On a QORCxxx the words below 0x10000 are reached through the window at 0x80000000 and those
// above at their own addresses, which belong to another QSPI controller: an image from 0 that
// runs past 0x10000 is erased, written and verified through the one controller its start uses.
TEST(ProgrammingEngine, QspiImageFromZeroPastTheLowWindowStaysOnOneController) {
    EngineTarget t("QORC220", {"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")});
    ASSERT_TRUE(t.ok);
    // Words there before: only an erase through the right controller makes them writable.
    t.Tell("qspi poke 0 1FFFE 0 0 0 0");
    ASSERT_NO_FATAL_FAILURE(t.UseQspiDevice("Winbond:W25Q128", T::Qspi));
    std::string error;
    const std::vector<uint16_t> image = test::Pattern(0x10100, 0x3579);
    t.Load(image);
    t.set.SetTarget(T::Qspi);
    ASSERT_TRUE(t.set.ProgramDevice(t.Flash(), error)) << error;
    EXPECT_EQ(t.LastResult(), "QSPI Flash: Program and Verify Success");
    EXPECT_EQ(t.Ask("qspi dump 0 1FFFC 4"), QspiBytes(image, 0xFFFE, 2));
    EXPECT_EQ(t.Ask("qspi dump 0 20000 4"), QspiBytes(image, 0x10000, 2));
    EXPECT_EQ(t.Ask("qspi dump 0 201FE 4"), QspiBytes(image, 0x100FF, 1) + " FF FF");
    // Nothing went to the controller of the addresses above 0x10000 (I/O 96 = 0x60).
    EXPECT_TRUE(t.Lines("WrIo r=60").empty());
    t.Flash().ClearLog();
    ASSERT_TRUE(t.set.VerifyDevice(t.Flash(), error)) << error;
    EXPECT_EQ(t.LastResult(), "QSPI Flash: Verify Success");
}

TEST(ProgrammingEngine, NandTargetRefusesAStartOtherThanZeroEvenWhenTheImageFits) {
    EngineTarget t("QORC220");
    ASSERT_TRUE(t.ok);
    t.Tell("nand attach");
    t.Load(test::Pattern(100, 0x2000));
    t.set.SetTarget(T::Nand);
    t.Flash().SetStartAddress(0x400);
    std::string error;
    EXPECT_FALSE(t.set.ProgramDevice(t.Flash(), error));
    EXPECT_EQ(error, "This driver is restricted to program Block0");
    // Neither erased nor programmed.
    EXPECT_TRUE(t.Lines("lo=800A hi=0A00 v=0060").empty());
    EXPECT_TRUE(t.Lines("lo=800A hi=0A00 v=0080").empty());
    EXPECT_FALSE(t.Succeeded());
}

TEST(ProgrammingEngine, ExternalRamHasNoEraseAndTheLinkIsNotTouched) {
    EngineTarget t("QORB620");
    ASSERT_TRUE(t.ok);
    t.set.SetTarget(T::ExternalRam);
    t.Flash().SetConnects(false); // a connection attempt would fail the test below anyway
    EXPECT_FALSE(t.set.EraseDevice(t.Flash()));
    EXPECT_EQ(t.Flash().Log(), std::vector<std::string>{"message Flash Programmer: Can't erase external RAM"});
    EXPECT_TRUE(t.Transcript().empty());
}

TEST(ProgrammingEngine, ChipOnTheWrongInterfaceIsRefusedBeforeAnyWrite) {
    EngineTarget t("QORB620");
    ASSERT_TRUE(t.ok);
    t.Link().Session().interfaceKind = MSComm::InterfaceModemLines;
    t.Load(test::Pattern(64, 0x100));
    t.set.SetTarget(T::ExternalRam);
    std::string error;
    EXPECT_FALSE(t.set.ProgramDevice(t.Flash(), error));
    EXPECT_EQ(error, "Not connected to a QORBxxx");
    EXPECT_TRUE(t.Lines("WrBlock").empty());
}

TEST(ProgrammingEngine, TargetDriverIsNotLoadedIntoTheEmbeddedFlashTheCodeRunsFrom) {
    B7x0Board t;
    ASSERT_TRUE(t.ok);
    FlashDriverIf& flash = t.Flash();
    TargetProfile fromFlash;
    ASSERT_FALSE(ParseTargetProfile(fromFlash, "QORB720 FLASH").has_value());
    t.Link().UseProfile(fromFlash);
    t.Load(test::Pattern(0x5000, 0x77));
    t.set.SetTarget(T::EmbeddedParallel);
    std::string error;
    EXPECT_FALSE(t.set.ProgramDevice(flash, error));
    EXPECT_NE(error.find("it would overwrite the embedded Flash"), std::string::npos) << error;
    EXPECT_TRUE(t.Lines("WrFlash").empty());
}

TEST(ProgrammingEngine, TargetsWithoutBlankCheckOrEraseSaySoInsteadOfSucceeding) {
    EngineTarget t("QORC220", {"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")});
    ASSERT_TRUE(t.ok);
    t.set.SetTarget(T::Nand);
    t.Tell("nand attach");
    EXPECT_TRUE(t.set.BlankCheckDevice(t.Flash()));
    EXPECT_EQ(t.LastResult(), "Blank check not available for this target");
    EXPECT_FALSE(t.Succeeded());
    EXPECT_TRUE(t.set.EraseDevice(t.Flash()));
    EXPECT_EQ(t.LastResult(), "Erase not available for this target");
    EXPECT_FALSE(t.Succeeded());
}

// An erased part against an image of 000E words: the sums modulo 65521 are the same, the verify
// of each memory that checks by sums still names the first word.
TEST(ProgrammingEngine, ErasedPartNeverVerifiesAsAnImageOf000E) {
    struct Case {
        const char* chip;
        std::vector<std::string> setup;
        int target;
        const char* result;
    };
    const Case cases[] = {
        {"QORB620",
         {"nor attach 0001 227E 3Fx8000,8x1000 cfi buffer 10 at 1000000:0:10000 at 10000:10000:1F0000"},
         T::Parallel,
         "Parallel Flash: Verify FAILED at 00000000: Exp=000E Read=FFFF"},
        {"QORC220", {"nand attach"}, T::Nand, "Verify FAILED at 40000000: Exp=000E Read=FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        EngineTarget t(c.chip);
        ASSERT_TRUE(t.ok);
        for (const std::string& command : c.setup)
            t.Tell(command);
        if (c.target == T::Parallel)
            t.set.ParallelDriver().UseDescription(test::ParallelDescription("Cfi.TDF"));
        t.Load(std::vector<uint16_t>(0x400, 0x000E));
        t.set.SetTarget(c.target);
        std::string error;
        ASSERT_TRUE(t.set.VerifyDevice(t.Flash(), error)) << error;
        EXPECT_EQ(t.LastResult(), c.result);
        EXPECT_FALSE(t.Succeeded());
    }
}

TEST(ProgrammingEngine, ResultLinesAndQuickVerifySum) {
    EXPECT_EQ(ComposeFlashResult(FlashMemory::Parallel, FlashStatus::Ready, {}), "Ready");
    EXPECT_EQ(ComposeFlashResult(FlashMemory::ExternalRam, FlashStatus::VerifyFailed, {0x100, 0x1234, -1, {}}),
              "External RAM: Verify FAILED at 00000100: Exp=1234 Read=????");
    const uint16_t one = 1;
    EXPECT_EQ(HostChecksum(0, &one, 1), 0x00010001u);
    EXPECT_EQ(ParseProgrammingTarget("qspi"), T::Qspi);
    EXPECT_EQ(ParseProgrammingTarget("10"), T::Nand);
    EXPECT_EQ(ParseProgrammingTarget("flash"), T::None);
}

// One row of the failure table: the set-up of a board, the fault, and what the last line says.
struct FailureCase {
    const char* name;
    const char* chip;
    std::vector<std::string> arguments;
    int target;
    size_t words;
    std::vector<std::string> setup; // control commands, the fault last
    int abortAfterPolls;            // -1: never
    const char* result;             // the start of the last result line
    int fill = -1;                  // every image word this value; -1: a pattern
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgrammingEngineFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ProgrammingEngineFailure, EndsWithAFailureLineAndNeverWithSuccess) {
    const FailureCase& c = GetParam();
    EngineTarget t(c.chip, c.arguments);
    ASSERT_TRUE(t.ok);
    for (const std::string& command : c.setup)
        t.Tell(command);
    FlashDriverSet& set = t.set;
    std::string error;
    if (c.target == T::EmbeddedParallel || c.target == T::Parallel) {
        set.ParallelDriver().UseDescription(test::ParallelDescription("Cfi.TDF"));
    } else if (c.target == T::Serial) {
        ASSERT_NO_FATAL_FAILURE(t.UseTinySerialFlash());
    } else if (c.target == T::Qspi) {
        ASSERT_NO_FATAL_FAILURE(t.UseQspiDevice("Winbond:W25Q128", T::Qspi));
    }
    t.Load(c.fill < 0 ? test::Pattern(c.words, 0x4321) : std::vector<uint16_t>(c.words, static_cast<uint16_t>(c.fill)));
    set.SetTarget(c.target);
    t.Flash().AbortAfterPolls(c.abortAfterPolls);
    ASSERT_TRUE(set.ProgramDevice(t.Flash(), error)) << error;
    EXPECT_FALSE(t.Succeeded()) << t.LastResult();
    EXPECT_EQ(t.LastResult().rfind(c.result, 0), 0u) << t.LastResult();
    // Nothing went to the parallel flash after a failed embedded part.
    if (c.target == T::EmbeddedParallel) {
        EXPECT_TRUE(t.Lines(" driver 10 ").empty());
    }
    // Erases may have succeeded on the way; no write may be reported as one.
    for (const std::string& line : t.Flash().Results())
        EXPECT_TRUE(line.find("Program") == std::string::npos || line.find("Success") == std::string::npos) << line;
}

const std::string B7x0Nor = "nor attach 0001 227E 3Fx8000,8x1000 cfi buffer 10 at 20000:0:20000 when D:4:4 "
                            "at 20000:20000:1E0000 when D:4:0";
const std::string B6xxNor = "nor attach 0001 227E 3Fx8000,8x1000 cfi buffer 10 at 1000000:0:10000 "
                            "at 10000:10000:1F0000";

INSTANTIATE_TEST_SUITE_P(Table, ProgrammingEngineFailure,
                         testing::Values(
                             // The second embedded block does not stay written: nothing external is touched after it.
                             FailureCase{"EmbeddedFlashInTheSplit",
                                         "QORB720 INTRAM",
                                         {"--chip", "QORB720"},
                                         T::EmbeddedParallel,
                                         0x8000,
                                         {"set-io 18 1", "flash-at-base", B7x0Nor, "set-dropped A000080 80"},
                                         -1,
                                         "Embedded Flash: Program FAILED at 0A000080: Exp=C3A1 Read=FFFF"},
                             // Only the first word of a block stays written: every other word is read back.
                             FailureCase{"EmbeddedFlashLosesTheRestOfABlock",
                                         "QORB720",
                                         {"--chip", "QORB720"},
                                         T::EmbeddedOnly,
                                         0x200,
                                         {"set-io 18 1", "set-dropped 81 7F"},
                                         -1,
                                         "Embedded Flash: Program FAILED at 0A000081: Exp="},
                             FailureCase{"EmbeddedPartOfTheSplitLosesTheRestOfABlock",
                                         "QORB720 INTRAM",
                                         {"--chip", "QORB720"},
                                         T::EmbeddedParallel,
                                         0x8000,
                                         {"set-io 18 1", "flash-at-base", B7x0Nor, "set-dropped A000081 7F"},
                                         -1,
                                         "Embedded Flash: Program FAILED at 0A000081: Exp="},
                             FailureCase{"ExternalRamBlockDropped",
                                         "QORB620",
                                         {"--chip", "QORB620"},
                                         T::ExternalRam,
                                         0x300,
                                         {"set-dropped 1000100 80"},
                                         -1,
                                         "External RAM: Program FAILED at 00000100: Exp="},
                             FailureCase{"AbortInTheEmbeddedLoop",
                                         "QORB720",
                                         {"--chip", "QORB720"},
                                         T::EmbeddedOnly,
                                         0x400,
                                         {"set-io 18 1"},
                                         2,
                                         "Embedded Flash: Programming aborted"},
                             FailureCase{"StuckPageParallel",
                                         "QORB620",
                                         {"--chip", "QORB620"},
                                         T::Parallel,
                                         0x400,
                                         {B6xxNor, "nor fault stuck-page 100"},
                                         -1,
                                         "Parallel Flash: "},
                             FailureCase{"StuckPageDataFlash",
                                         "QORC220",
                                         {"--scenario", test::FixturePath("serialflash/kyvsim/dataflash.ini")},
                                         T::Serial,
                                         0x200,
                                         {"spi binary yes", "spi stuck-page 90"},
                                         -1,
                                         "Serial Flash: "},
                             // Another DataFlash answers than the one chosen: nothing is written to it.
                             FailureCase{"DataFlashOfAnotherId",
                                         "QORC220",
                                         {"--scenario", test::FixturePath("serialflash/kyvsim/dataflash.ini")},
                                         T::Serial,
                                         0x200,
                                         {"spi id 1F 25 00 01 00"},
                                         -1,
                                         "Serial Flash: DeviceID Mismatch:, read 1F25,\r\nexpected 1F24"},
                             FailureCase{"StuckPageQspi",
                                         "QORC220",
                                         {"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")},
                                         T::Qspi,
                                         0x800,
                                         {"qspi stuck-page 400"},
                                         -1,
                                         "QSPI Flash: "},
                             FailureCase{"StuckPageNand",
                                         "QORC220",
                                         {"--chip", "QORC220"},
                                         T::Nand,
                                         0x800,
                                         {"nand attach", "nand fault stuck-page 1"},
                                         -1,
                                         ""},
                             // Stopped while the block driver programs a run of pages. The host
                             // polls for the stop while it waits for the driver's answer, so how
                             // many polls the first run takes depends on how soon the driver
                             // answers: the stop lands in the first run (00000000) or at its end
                             // (00001000), never after a second one.
                             FailureCase{"AbortInTheNandRun",
                                         "QORC220",
                                         {"--chip", "QORC220"},
                                         T::Nand,
                                         0x2000,
                                         {"nand attach pages 8"},
                                         3,
                                         "Aborted by User - Addr=0000"},
                             // A page that stays erased where the image holds 000E: modulo 65521
                             // the erased FFFF is 000E, so only the wrapping sums see it (the
                             // parallel part's data polling already sees it while programming).
                             FailureCase{"StuckPageOf000EParallel",
                                         "QORB620",
                                         {"--chip", "QORB620"},
                                         T::Parallel,
                                         0x400,
                                         {B6xxNor, "nor fault stuck-page 100"},
                                         -1,
                                         "Parallel Flash: Program FAILED at 00000100: Exp=000E Read=FFFF",
                                         0x000E},
                             FailureCase{"StuckPageOf000EDataFlash",
                                         "QORC220",
                                         {"--scenario", test::FixturePath("serialflash/kyvsim/dataflash.ini")},
                                         T::Serial,
                                         0x200,
                                         {"spi binary yes", "spi stuck-page 90"},
                                         -1,
                                         "Serial Flash: Quick-Verify FAILED!!",
                                         0x000E},
                             FailureCase{"StuckPageOf000EQspi",
                                         "QORC220",
                                         {"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")},
                                         T::Qspi,
                                         0x800,
                                         {"qspi stuck-page 400"},
                                         -1,
                                         "QSPI Flash: Verify FAILED at 00000200: Exp=000E Read=FFFF",
                                         0x000E},
                             // The NAND part reports the page it did not program in its status.
                             FailureCase{"StuckPageOf000ENand",
                                         "QORC220",
                                         {"--chip", "QORC220"},
                                         T::Nand,
                                         0x800,
                                         {"nand attach", "nand fault stuck-page 1"},
                                         -1,
                                         "Program FAILED at 00000400: Exp=000E",
                                         0x000E}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// One row of the refusal table: a run that must stop after the checks, before anything is erased
// or written.
struct RefusalCase {
    const char* name;
    const char* chip;
    std::vector<std::string> arguments;
    int target;
    uint32_t start;
    size_t words;
    std::vector<std::string> setup; // control commands, the fault last
    const char* device;             // the QSPI device of serialflash/tdf, or null
    const char* error;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgrammingEngineRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ProgrammingEngineRefusal, RefusesBeforeAnythingIsErasedOrWritten) {
    const RefusalCase& c = GetParam();
    EngineTarget t(c.chip, c.arguments);
    ASSERT_TRUE(t.ok);
    for (const std::string& command : c.setup)
        t.Tell(command);
    FlashDriverSet& set = t.set;
    std::string error;
    if (c.target == T::Parallel) {
        set.ParallelDriver().UseDescription(test::ParallelDescription("Cfi.TDF"));
    } else if (c.target == T::Serial) {
        ASSERT_NO_FATAL_FAILURE(t.UseTinySerialFlash());
    } else if (c.device) {
        ASSERT_NO_FATAL_FAILURE(t.UseQspiDevice(c.device, c.target));
    }
    t.Load(test::Pattern(c.words, 0x2468));
    set.SetTarget(c.target);
    t.Flash().SetStartAddress(static_cast<int>(c.start));
    error.clear();
    EXPECT_FALSE(set.ProgramDevice(t.Flash(), error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(t.Succeeded());
    // No erase, program or page command of any memory (a target driver may have been uploaded).
    for (const std::string& line : t.Transcript()) {
        for (const char* write :
             {"WrFlash", " driver 10 ", " driver 3 ", "v=D80B", "v=200B", "v=C705", "v=0203", "v=0030"})
            EXPECT_EQ(line.find(write), std::string::npos) << line;
    }
}

const std::string SmallQspi = "qspi id EF 30 10";

INSTANTIATE_TEST_SUITE_P(
    Table, ProgrammingEngineRefusal,
    testing::Values(
        // 64 KiB: 0x8000 words. The device's address lines wrap: one word more would land on word 0.
        RefusalCase{"QspiImageOneWordLargerThanTheDevice",
                    "QORC220",
                    {"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")},
                    T::Qspi,
                    0,
                    0x8001,
                    {SmallQspi, "qspi size 10000", "qspi sector 1000"},
                    "Winbond:W25X05",
                    "Image too big for selected QSPI Flash!"},
        RefusalCase{"QspiImageRunningPastTheDeviceEnd",
                    "QORC220",
                    {"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")},
                    T::Qspi,
                    0x7F00,
                    0x200,
                    {SmallQspi, "qspi size 10000", "qspi sector 1000"},
                    "Winbond:W25X05",
                    "Image too big for selected QSPI Flash!"},
        RefusalCase{"MpQspiImageRunningPastTheDeviceEnd",
                    "QORC220",
                    {"--chip", "QORC220"},
                    T::MpQspi,
                    0xC0007F00,
                    0x200,
                    {"qspi controller 104", SmallQspi, "qspi size 10000", "qspi sector 1000"},
                    "Winbond:W25X05",
                    "Image too big for selected QSPI Flash!"},
        RefusalCase{"ParallelImageRunningPastTheDeviceEnd",
                    "QORB620",
                    {"--chip", "QORB620"},
                    T::Parallel,
                    0x1FFF00,
                    0x200,
                    {B6xxNor},
                    nullptr,
                    "Image too big for selected parallel Flash!"},
        RefusalCase{"EmbeddedImageRunningPastTheFlashEnd",
                    "QORB720",
                    {"--chip", "QORB720"},
                    T::EmbeddedOnly,
                    0x3F80,
                    0x100,
                    {"set-io 18 1"},
                    nullptr,
                    "Image too big for internal Flash!"},
        RefusalCase{"SerialImageRunningPastTheDeviceEnd",
                    "QORC220",
                    {"--scenario", test::FixturePath("serialflash/kyvsim/dataflash.ini")},
                    T::Serial,
                    0x417C, // page 127 of 132-word pages; the device has 128
                    0x200,
                    {},
                    nullptr,
                    "Image too big for selected serial Flash!"},
        // The part takes the write of its configuration and keeps its old value.
        RefusalCase{"QspiConfigurationWriteThatDoesNotTake",
                    "QORC220",
                    {"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")},
                    T::Qspi,
                    0,
                    0x100,
                    {"qspi registers-locked"},
                    "Winbond:W25Q128",
                    "Device configuration did not take: read 00000000, expected 00000200"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qor
