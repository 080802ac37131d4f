// The parallel NOR flash driver against simulated parts: identification by id and by the CFI
// query, erase, program from the host and by the block driver, verify and blank check, and the
// failures of parts that do not erase or program. The catalogue's look-up by identification
// runs on the same parts.
#include "common/Numbers.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/FlashDriverTDF.h"
#include "programmer/TdfFile.h"
#include "tests/programmer/support/FlashTarget.h"
#include "tests/programmer/support/ParallelFlashData.h"
#include "tests/support/FixturePath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace qor {
namespace {

using test::FlashTarget;

FlashDriverTDF Driver(const std::string& name) {
    FlashDriverTDF driver;
    driver.UseDescription(test::ParallelDescription(name));
    return driver;
}

std::string Dump(const std::vector<uint16_t>& words) {
    std::string text;
    for (uint16_t word : words)
        text += (text.empty() ? "" : " ") + HexString4(word);
    return text;
}

std::string LastResult(FlashTarget& t) {
    const std::vector<std::string> results = t.Flash().Results();
    return results.empty() ? std::string() : results.back();
}

// Where the chips reach the part's words: the lowest ones through a window, the rest at their
// own addresses.
const std::string OldChipWindows = " at 800:0:400 at 400:400:100000";
const std::string NewChipWindows = " at 4000000:0:10000 at 10000:10000:30000";

// A QORA421: the host programs.
struct OldChip : FlashTarget {
    explicit OldChip(const std::string& part) : FlashTarget("QORA421") {
        Tell("nor attach " + part + OldChipWindows);
        Flash().SetKind(FlashMemory::Parallel);
    }
};

// A QORA430: the block driver programs.
struct NewChip : FlashTarget {
    explicit NewChip(const std::string& part) : FlashTarget("QORA430") {
        Tell("nor attach " + part + NewChipWindows);
        Flash().SetKind(FlashMemory::Parallel);
    }
};

TEST(ParallelNor, CfiTopGivesTheSectorsInPhysicalOrderWhicheverWayTheQueryListsThem) {
    // A top-boot part: 63 blocks of 32K words, then 8 of 4K words at the top.
    for (const char* table : {"cfi", "cfi-reversed"}) {
        OldChip t(std::string("0001 227E 3Fx8000,8x1000 buffer 10 ") + table);
        ASSERT_TRUE(t.ok);
        FlashDriverTDF driver = Driver("Cfi.TDF");
        std::string error;
        ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << table << ": " << error;
        const std::vector<uint64_t>& sectors = driver.Sectors();
        ASSERT_EQ(sectors.size(), 72u) << table;
        EXPECT_EQ(sectors[1], 0x8000u) << table;
        EXPECT_EQ(sectors[63], 63u * 0x8000) << table;
        EXPECT_EQ(sectors[64], 63u * 0x8000 + 0x1000) << table;
        EXPECT_EQ(driver.GetDeviceSize(), 63u * 0x8000 + 8 * 0x1000) << table;
        EXPECT_EQ(driver.GetDeviceId(), 0x227Eu) << table;
        EXPECT_EQ(driver.GetDeviceName(), "TopBootCfi") << table;
        EXPECT_EQ(driver.BufferWords(), 16u) << table;
        EXPECT_EQ(t.Ask("nor state"), "array") << table;
    }
}

TEST(ParallelNor, SecondDeviceOfADescriptionIsIdentifiedByItsIdAndAnUnknownIdIsAMismatch) {
    {
        OldChip t("0001 22D6 4x1000");
        ASSERT_TRUE(t.ok);
        FlashDriverTDF driver = Driver("Parts.TDF");
        std::string error;
        ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
        EXPECT_EQ(driver.GetDeviceName(), "AM29F008");
        EXPECT_EQ(driver.GetDeviceId(), 0x22D6u);
        EXPECT_EQ(driver.GetDeviceSize(), 0x4000u);
    }
    {
        OldChip t("0001 9999 4x1000");
        ASSERT_TRUE(t.ok);
        FlashDriverTDF driver = Driver("Parts.TDF");
        std::string error;
        EXPECT_FALSE(driver.Prepare(t.Flash(), error));
        EXPECT_EQ(error, "DeviceID Mismatch:, read 0001:9999,\r\nexpected 0001:22AD, 22D6, 227E");
    }
    FlashDriverTDF unread;
    std::string error;
    OldChip t("0001 22AD 8x1000");
    ASSERT_TRUE(t.ok);
    EXPECT_FALSE(unread.Prepare(t.Flash(), error));
    EXPECT_EQ(error, "No Driver Description for Parallel Flash");
}

TEST(ParallelNor, CatalogueFindsTheEntryOfTheIdentifiedPart) {
    FlashDriverSet set;
    std::string messages;
    ASSERT_TRUE(set.ScanTdfFolder(test::FixturePath("parallel"), messages)) << messages;
    struct Case {
        const char* part;
        const char* entry; // null: none
        const char* file;
    };
    // 227E answers the CFI query: the generic CFI description (read first) matches, but the one
    // naming the part by its id wins.
    for (const Case& c : {Case{"0001 22D6 4x1000", "AM29F008", "Parts.TDF"},
                          Case{"0001 227E 3Fx8000,8x1000 cfi buffer 10", "S29GL128", "Parts.TDF"},
                          Case{"0001 2201 3Fx8000,8x1000 cfi buffer 10", "TopBootCfi", "Cfi.TDF"},
                          Case{"0089 8896 8x1000", "28F320", "Intel.TDF"}, Case{"0020 1234 8x1000", nullptr, ""}}) {
        OldChip t(c.part);
        ASSERT_TRUE(t.ok);
        const FlashDeviceEntry* entry = set.Catalog().FindParallelDeviceById(t.Flash());
        if (!c.entry) {
            EXPECT_EQ(entry, nullptr) << c.part;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.part;
        EXPECT_EQ(entry->name, c.entry) << c.part;
        EXPECT_EQ(*entry->file, c.file) << c.part;
        uint32_t manufacturer = 0, device = 0;
        std::sscanf(c.part, "%x %x", &manufacturer, &device);
        EXPECT_EQ(t.Flash().IdentificationWord(), manufacturer << 16 | device) << c.part;
    }
}

TEST(ParallelNor, OldChipRefusesWordsBelow1024AndProgramsAndVerifiesFromThereUp) {
    OldChip t("0001 22AD 8x1000");
    ASSERT_TRUE(t.ok);
    FlashDriverTDF driver = Driver("Parts.TDF");
    std::string error;
    ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
    const std::vector<uint16_t> image = test::Pattern(0x500, 0x1200);
    EXPECT_FALSE(driver.Program(t.Flash(), image));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Program FAILED: words 00000000-000003FF cannot be programmed on this "
                             "chip (start at 00000400 or above)");
    EXPECT_EQ(t.Ask("nor dump 0 2"), "FFFF FFFF");
    EXPECT_EQ(t.Ask("nor dump 400 1"), "FFFF");

    t.Flash().Window().Select(0x400);
    const std::vector<uint16_t> upper(image.begin() + 0x400, image.end());
    ASSERT_TRUE(driver.Program(t.Flash(), upper)) << LastResult(t);
    EXPECT_EQ(LastResult(t), "Parallel Flash: Program and Verify Success");
    EXPECT_EQ(t.Ask("nor dump 400 4"), Dump({upper.begin(), upper.begin() + 4}));
    EXPECT_EQ(t.Ask("nor dump 4FF 2"), HexString4(upper.back()) + " FFFF");
    EXPECT_EQ(t.Flash().Window().Address(), 0x400u);

    // Verify reads every word back; a weak cell is named with what it read.
    ASSERT_TRUE(driver.Verify(t.Flash(), upper));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Verify Success");
    t.Tell("nor fault flip 405 10");
    EXPECT_FALSE(driver.Verify(t.Flash(), upper));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Verify FAILED at 00000405: Exp=" + HexString4(upper[5]) +
                                 " Read=" + HexString4(upper[5] ^ 0x10));
}

TEST(ParallelNor, PollingErrorBitsTwiceFailAndPutThePartBackIntoReadArray) {
    OldChip t("0001 22AD 8x1000");
    ASSERT_TRUE(t.ok);
    FlashDriverTDF driver = Driver("Parts.TDF");
    std::string error;
    ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
    t.Tell("nor fault stuck-page 1002");
    t.Flash().Window().Select(0x1000);
    const size_t before = t.Transcript().size();
    EXPECT_FALSE(driver.Program(t.Flash(), test::Pattern(4, 0x7000)));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Program FAILED at 00001002: Exp=7202 Read=FFFF");
    EXPECT_EQ(t.Ask("nor state"), "array");
    // Each of the three attempts ends on the status word with both error bits, read twice, then
    // the read-array command.
    const std::vector<std::string> lines = t.Transcript();
    int resets = 0;
    for (size_t i = before + 2; i < lines.size(); ++i) {
        if (lines[i].find("v=00F0") == std::string::npos || lines[i].find("WrXtMem") == std::string::npos)
            continue;
        ++resets;
        EXPECT_NE(lines[i - 1].find("RdXtMem"), std::string::npos) << lines[i - 1];
        EXPECT_NE(lines[i - 2].find("RdXtMem"), std::string::npos) << lines[i - 2];
    }
    EXPECT_EQ(resets, 3);
    EXPECT_EQ(t.Ask("nor dump 1000 4"), "7000 7101 FFFF FFFF");
}

TEST(ParallelNor, SectorThatNeverErasesFailsAfterThreeAttempts) {
    OldChip t("0001 22AD 8x1000");
    ASSERT_TRUE(t.ok);
    FlashDriverTDF driver = Driver("Parts.TDF");
    std::string error;
    ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
    t.Tell("nor set 1000 1234 5678");
    t.Tell("nor set 2000 1234");
    t.Tell("nor fault stuck-sector 2000");
    t.Flash().Window().Select(0x1800);
    const size_t before = t.Lines("v=0030").size();
    EXPECT_FALSE(driver.EraseRange(t.Flash(), 0x1000));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Could not erase sector, FAILED - Addr= 00002000");
    EXPECT_EQ(t.Lines("v=0030").size() - before, 4u); // sector 1000 once, sector 2000 three times
    EXPECT_EQ(t.Ask("nor dump 1000 2"), "FFFF FFFF");
    EXPECT_EQ(t.Ask("nor dump 2000"), "1234");
    EXPECT_EQ(t.Flash().Window().Address(), 0x1800u);
}

TEST(ParallelNor, AWaitThatNeverEndsTimesOut) {
    OldChip t("0001 22AD 8x1000 busy FFFFFF");
    ASSERT_TRUE(t.ok);
    FlashDriverTDF driver = Driver("Parts.TDF");
    std::string error;
    ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
    t.Flash().Window().Select(0x1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(driver.EraseAll(t.Flash()));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(LastResult(t), "Parallel Flash: Could not erase sector, FAILED - Addr= 00000000");
    // The wait is counted on a clock of whole milliseconds: it may end up to one short.
    EXPECT_GE(elapsed, std::chrono::milliseconds(299));
    EXPECT_LT(elapsed, std::chrono::milliseconds(5000));

    // An abort ends the wait and the attempts at once.
    const size_t erases = t.Lines("v=0030").size();
    t.Flash().AbortAfterPolls(2);
    EXPECT_FALSE(driver.EraseRange(t.Flash(), 0x10));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Aborted by User - Addr=00001000");
    EXPECT_EQ(t.Lines("v=0030").size(), erases + 1);
}

TEST(ParallelNor, StatusRegisterPartsClearTheErrorAndReadTheArrayAgain) {
    OldChip t("0089 8896 8x1000 status");
    ASSERT_TRUE(t.ok);
    FlashDriverTDF driver = Driver("Intel.TDF");
    std::string error;
    ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
    t.Flash().Window().Select(0x1000);
    const std::vector<uint16_t> image = test::Pattern(8, 0x3300);
    ASSERT_TRUE(driver.EraseRange(t.Flash(), 8)) << LastResult(t);
    ASSERT_TRUE(driver.Program(t.Flash(), image)) << LastResult(t);
    EXPECT_EQ(t.Ask("nor dump 1000 8"), Dump(image));
    EXPECT_EQ(t.Ask("nor state"), "array");

    t.Tell("nor fault stuck-page 2003");
    t.Flash().Window().Select(0x2000);
    EXPECT_FALSE(driver.Program(t.Flash(), image));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Program FAILED at 00002003: Exp=3603 Read=FFFF");
    EXPECT_EQ(t.Lines("v=0050").size(), 3u);
    EXPECT_EQ(t.Ask("nor state"), "array");
}

TEST(ParallelNor, BlockDriverProgramsPagesAndQuickVerifies) {
    NewChip t("0001 227E 3Fx8000,8x1000 cfi buffer 10");
    ASSERT_TRUE(t.ok);

    FlashDriverTDF driver = Driver("Cfi.TDF");
    std::string error;
    ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
    EXPECT_TRUE(t.Flash().TargetDriverLoaded());
    // A start inside a write-buffer page and an end inside another.
    t.Flash().Window().Select(0xFFF8);
    const std::vector<uint16_t> image = test::Pattern(0x213, 0x0F00);
    ASSERT_TRUE(driver.EraseRange(t.Flash(), static_cast<uint32_t>(image.size()))) << LastResult(t);
    ASSERT_TRUE(driver.Program(t.Flash(), image)) << LastResult(t);
    EXPECT_EQ(LastResult(t), "Parallel Flash: Program and Verify Success");
    EXPECT_EQ(t.Ask("nor dump FFF8 2"), Dump({image[0], image[1]}));
    EXPECT_EQ(t.Ask("nor dump 1020A 2"), HexString4(image.back()) + " FFFF");
    EXPECT_FALSE(t.Lines(" driver 10 ").empty());
    ASSERT_TRUE(driver.Verify(t.Flash(), image));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Verify Success");

    // The driver names the program that failed.
    t.Tell("nor fault stuck-page 20025");
    t.Flash().Window().Select(0x20000);
    EXPECT_FALSE(driver.Program(t.Flash(), image));
    EXPECT_EQ(LastResult(t),
              "Parallel Flash: Program FAILED at 00020020: Exp=" + HexString4(image[0x20]) + " Read=FFFF");
}

// The block goes to the driver's buffer without a read-back; a word changed on the line makes the
// driver's sums differ from the host's, so nothing of that block is programmed before it came
// again, read back this time, and the part holds the image word for word.
TEST(ParallelNor, BlockDriverRefusesABufferThatCameWrongAndGetsItAgain) {
    NewChip t("0001 227E 3Fx8000,8x1000 cfi buffer 10");
    ASSERT_TRUE(t.ok);
    FlashDriverTDF driver = Driver("Cfi.TDF");
    std::string error;
    ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
    const std::vector<uint16_t> image = test::Pattern(0x1800, 0x5A00);
    t.Flash().Window().Select(0);
    ASSERT_TRUE(driver.EraseRange(t.Flash(), static_cast<uint32_t>(image.size()))) << LastResult(t);
    // The 40th word of the second buffer piece of the first block.
    t.Tell("fault corrupt 10 in WrBlock 2 at 90");
    ASSERT_TRUE(driver.Program(t.Flash(), image)) << LastResult(t);
    EXPECT_EQ(LastResult(t), "Parallel Flash: Program and Verify Success");
    EXPECT_EQ(t.Ask("nor dump 0 2"), Dump({image[0], image[1]}));
    EXPECT_EQ(t.Ask("nor dump 17FF 2"), HexString4(image.back()) + " FFFF");
    // Two blocks, the first one called twice.
    EXPECT_EQ(t.Lines(" driver 10 ").size(), 3u);
    for (uint32_t at : {0x80u, 0xA7u, 0x1000u})
        EXPECT_EQ(t.Ask("nor dump " + HexMinWidth(at, 1) + " 1"), HexString4(image[at])) << at;
}

TEST(ParallelNor, BlockDriverTakesTheProgramTableWithItsCodes) {
    FlashDriverTDF words = Driver("Parts.TDF");
    std::string error;
    // Internal RAM 67 on: status type (block word 8), error mask, command mask, time-out, the
    // number of pairs (block word 15), then the pairs.
    std::vector<uint16_t> expected(45, 0);
    expected[5] = 0;
    expected[6] = 0x28;
    expected[7] = 0xF800;
    expected[8] = 0xFFFF;
    expected[9] = 300;
    expected[12] = 4;
    const uint16_t pairs[] = {0x555, 0xAA, 0x2AA, 0x55, 0x555, 0xA0, 0x8001, 0x8001};
    std::copy(std::begin(pairs), std::end(pairs), expected.begin() + 13);
    EXPECT_EQ(words.BlockDriverParameters(error), expected);
    EXPECT_TRUE(error.empty());

    // A page write: the block pair carries the page's words, the count stays a code.
    TdfDrv page = test::ParallelDescription("Cfi.TDF");
    FlashDriverTDF pages;
    pages.UseDescription(page);
    const std::vector<uint16_t> block = pages.BlockDriverParameters(error);
    ASSERT_EQ(block.size(), 45u);
    const std::vector<uint16_t> table(block.begin() + 13, block.begin() + 25);
    EXPECT_EQ(table, (std::vector<uint16_t>{0x555, 0xAA, 0x2AA, 0x55, 0x8001, 0x25, 0x8001, 0x8004, 0x8002, 0x8001,
                                            0x8001, 0x29}));

    // More pairs than the block holds are refused, not cut short.
    page.pageWrite.resize(17, page.pageWrite.front());
    pages.UseDescription(page);
    EXPECT_TRUE(pages.BlockDriverParameters(error).empty());
    EXPECT_EQ(error, "Program command table too long for the target driver");
}

TEST(ParallelNor, BlockDriverProgramsWordByWordWithTheStatusRegister) {
    NewChip t("0089 8896 8x1000 status");
    ASSERT_TRUE(t.ok);
    FlashDriverTDF driver = Driver("Intel.TDF");
    std::string error;
    t.Flash().Window().Select(0x3000);
    ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
    const std::vector<uint16_t> image = test::Pattern(0x30, 0x4400);
    ASSERT_TRUE(driver.EraseRange(t.Flash(), 0x30)) << LastResult(t);
    ASSERT_TRUE(driver.Program(t.Flash(), image)) << LastResult(t);
    EXPECT_EQ(LastResult(t), "Parallel Flash: Program and Verify Success");
    EXPECT_EQ(t.Ask("nor dump 302E 2"), Dump({image[0x2E], image[0x2F]}));
    EXPECT_EQ(t.Ask("nor state"), "array");
    t.Tell("nor fault stuck-page 3011");
    t.Flash().Window().Select(0x3000);
    EXPECT_FALSE(driver.Program(t.Flash(), test::Pattern(0x30, 0)));
    EXPECT_EQ(LastResult(t), "Parallel Flash: Program FAILED at 00003011: Exp=1111 Read=" + HexString4(image[0x11]));
}

TEST(ParallelNor, BlankCheckFindsTheFirstWrittenWord) {
    for (const char* chip : {"QORA421", "QORA430"}) {
        const bool old = std::string(chip) == "QORA421";
        FlashTarget t(chip);
        ASSERT_TRUE(t.ok);
        t.Tell("nor attach 0001 22D6 4x1000" + (old ? OldChipWindows : NewChipWindows));
        t.Flash().SetKind(FlashMemory::Parallel);
        FlashDriverTDF driver = Driver("Parts.TDF");
        std::string error;
        t.Flash().Window().Select(0x400);
        ASSERT_TRUE(driver.Prepare(t.Flash(), error)) << error;
        ASSERT_TRUE(driver.BlankCheck(t.Flash())) << chip << ": " << LastResult(t);
        EXPECT_EQ(LastResult(t), "Parallel Flash: Device is empty") << chip;
        t.Tell("nor set 2345 00FF");
        EXPECT_FALSE(driver.BlankCheck(t.Flash())) << chip;
        EXPECT_EQ(LastResult(t), "Parallel Flash: Device is NOT BLANK - Addr= 00002345: Read=00FF") << chip;
        EXPECT_EQ(t.Flash().Window().Address(), 0x400u) << chip;
    }
}

} // namespace
} // namespace qor
