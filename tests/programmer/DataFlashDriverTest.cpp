// The DataFlash and SPI EEPROM driver against the simulated chip's SPI controller, select pin and
// serial flash: detection, the page size and its permanent switch, program with quick verify,
// verify of every word (also of pages larger than a link block), erase and its time limit, and
// the decoding of pin codes.
#include "common/ChipClasses.h"
#include "common/TargetProfile.h"
#include "programmer/FlashDriverDF.h"
#include "programmer/FlashDriverSet.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/programmer/support/RecordingFlashIf.h"
#include "tests/support/FixturePath.h"
#include "tests/support/serial/SteppingClock.h"

#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qor {
namespace {

using test::LinkOnKyvSim;
using test::RecordingFlashIf;

constexpr uint16_t P03Low = 0x83; // port pin P0.3, selecting low

std::vector<uint16_t> TestImage(size_t words) {
    std::vector<uint16_t> image(words);
    for (size_t i = 0; i < words; ++i)
        image[i] = static_cast<uint16_t>(0x5A00 + i * 7);
    return image;
}

const CpuClass& Chip(const char* name) {
    TargetProfile profile;
    EXPECT_FALSE(ParseTargetProfile(profile, name).has_value()) << name;
    return profile.Cpu();
}

// A QORC220 with the DataFlash of dataflash.ini, the test descriptions, a flash context and a
// clock stepping 100 ms a look for the time-out tests (a target-driver routine keeps the real
// clock: its own limit would pass before the simulated chip answers).
struct DataFlashTarget {
    LinkOnKyvSim sim;
    TargetProfile profile;
    FlashDriverSet drivers;
    test::SteppingClock clock{100};
    std::unique_ptr<RecordingFlashIf> flash;
    FlashDriverDF driver;
    bool ok = false;

    explicit DataFlashTarget(const std::string& chip = "QORC220") {
        EXPECT_FALSE(ParseTargetProfile(profile, chip).has_value());
        std::string error;
        ok = sim.Start({"--scenario", test::FixturePath("serialflash/kyvsim/dataflash.ini"), "--chip", chip},
                       TargetLinkTraits{}, error);
        EXPECT_TRUE(ok) << error;
        std::string messages;
        EXPECT_TRUE(drivers.ScanTdfFolder(test::FixturePath("serialflash/tdf"), messages)) << messages;
        sim.Link().UseProfile(profile);
        flash = std::make_unique<RecordingFlashIf>(sim.Link(), profile);
        flash->Window().Attach(*flash);
        flash->Window().Select(0);
        flash->SetKind(FlashMemory::Serial);
    }
    std::string Ask(const std::string& command) { return sim.Control().Ask(command); }
    RecordingFlashIf& Flash() { return *flash; }
    const FlashDeviceEntry* Entry(const std::string& name) {
        for (const FlashDeviceEntry& entry : drivers.Catalog().Entries()) {
            if (entry.kind == FlashDeviceKind::Serial && entry.name == name)
                return &entry;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
    bool Use(const std::string& name, uint16_t pin = P03Low) {
        const FlashDeviceEntry* entry = Entry(name);
        std::string error;
        const bool set = entry && driver.SetDevice({{pin}, {}}, entry->serial, profile.Cpu(), error);
        EXPECT_TRUE(set) << error;
        return set;
    }
    std::string LastResult() {
        const std::vector<std::string> results = Flash().Results();
        return results.empty() ? "" : results.back();
    }
    bool Logged(const std::string& line) {
        const std::vector<std::string>& log = Flash().Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::string Serial(uint32_t address, uint32_t count) {
        return Ask("dump serial " + HexMinWidth(address, 1) + " " + HexMinWidth(count, 1));
    }
};

std::string HexWords(const std::vector<uint16_t>& image, size_t first, size_t count) {
    std::string text;
    for (size_t i = first; i < first + count; ++i)
        text += (text.empty() ? "" : " ") + HexMinWidth(image[i], 4);
    return text;
}

TEST(DataFlashDriver, ThreePagesAreProgrammedAndVerified) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("spi binary yes"), "ok");
    ASSERT_TRUE(t.Use("AT45TINY"));
    const std::vector<uint16_t> image = TestImage(3 * 128);
    EXPECT_TRUE(t.driver.Program(t.Flash(), {image, 0, image.size()})) << t.LastResult();
    EXPECT_EQ(t.LastResult(), "Serial Flash: Program and Verify Success");
    EXPECT_EQ(t.driver.PageWords(), 128u);
    EXPECT_EQ(t.driver.PageShift(), 8);
    EXPECT_EQ(t.Serial(0, 2), HexWords(image, 0, 2));
    EXPECT_EQ(t.Serial(0x17E, 3), HexWords(image, 0x17E, 2) + " FFFF");
    t.Flash().Window().Select(0);
    EXPECT_TRUE(t.driver.Verify(t.Flash(), {image, 0, image.size()})) << t.LastResult();
}

// Whole pages go to the driver's buffer without a read-back, many a call; a word changed on the
// line makes the driver refuse the buffer before it programs a page, and the pages come again,
// read back this time: the part holds the image word for word.
TEST(DataFlashDriver, PagesThatCameWrongOnTheLineAreSentAgain) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("spi binary yes"), "ok");
    ASSERT_TRUE(t.Use("AT45TINY"));
    const std::vector<uint16_t> image = TestImage(16 * 128 + 5);
    // After the twelve pieces of the driver's upload, a piece of the pages.
    ASSERT_EQ(t.Ask("fault corrupt 10 in WrBlock 16 at 90"), "ok");
    EXPECT_TRUE(t.driver.Program(t.Flash(), {image, 0, image.size()})) << t.LastResult();
    EXPECT_EQ(t.LastResult(), "Serial Flash: Program and Verify Success");
    for (uint32_t at : {0u, 0xA7u, 0x7FFu, 0x800u})
        EXPECT_EQ(t.Serial(at, 1), HexWords(image, at, 1)) << at;
    EXPECT_EQ(t.Serial(0x804, 2), HexWords(image, 0x804, 1) + " FFFF");
    // The sixteen whole pages in one call, refused once; the last page in one of its own.
    t.sim.Settle();
    size_t programs = 0;
    for (const std::string& line : t.sim.Transcript())
        programs += line.find(" driver 3 ") != std::string::npos;
    EXPECT_EQ(programs, 3u);
    t.Flash().Window().Select(0);
    EXPECT_TRUE(t.driver.Verify(t.Flash(), {image, 0, image.size()})) << t.LastResult();
}

TEST(DataFlashDriver, StartInsideAPageIsRefused) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(t.Use("AT45TINY"));
    // 264-byte pages kept: 132 words.
    t.Flash().AnswerMessages({FlashBox::IdNo});
    t.Flash().Window().Select(0x81);
    const std::vector<uint16_t> image = TestImage(16);
    EXPECT_FALSE(t.driver.Program(t.Flash(), {image, 0, image.size()}));
    EXPECT_TRUE(t.Logged("message Dataflash-Driver Alert: Device Address not on a Page Boundary (multiple of "
                         "132/0x0084 Words)"));
    EXPECT_EQ(t.LastResult(), "Serial Flash: Device Address not on a Page Boundary (multiple of 132/0x0084 Words)");
    EXPECT_EQ(t.driver.PageShift(), 9);
    EXPECT_EQ(t.driver.PageAddress(264), 2u << 9);
    EXPECT_EQ(t.driver.WordAddress(2u << 9), 264u);
}

TEST(DataFlashDriver, SwitchToBinaryPagesAsksForAPowerCycle) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(t.Use("AT45TINY"));
    t.Flash().AnswerMessages({FlashBox::IdYes});
    ASSERT_EQ(t.Ask("spi sent"), "none");
    std::string error;
    EXPECT_FALSE(t.driver.Prepare(t.Flash(), error));
    EXPECT_EQ(error, "");
    EXPECT_NE(t.Ask("spi sent").find("D7 3D 2A 80 A6 D7"), std::string::npos);
    EXPECT_TRUE(t.Logged("message Dataflash-Driver Alert: Device programmed to use 256 Bytes per page, please "
                         "power-cycle the Board to activate this configuration and retry!"));
    // After the power cycle the device works in 256-byte pages without asking.
    ASSERT_EQ(t.Ask("spi power-cycle"), "ok");
    t.Flash().ClearLog();
    EXPECT_TRUE(t.driver.Prepare(t.Flash(), error)) << error;
    EXPECT_EQ(t.driver.PageWords(), 128u);
    for (const std::string& line : t.Flash().Log())
        EXPECT_EQ(line.rfind("message", 0), std::string::npos) << line;
}

TEST(DataFlashDriver, DeviceThatNeverGetsReadyEndsTheSwitchAndTheErase) {
    {
        DataFlashTarget t;
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask("spi busy-polls 100000"), "ok");
        t.Flash().SetClock(t.clock);
        ASSERT_TRUE(t.Use("AT45TINY"));
        t.Flash().AnswerMessages({FlashBox::IdYes});
        std::string error;
        EXPECT_FALSE(t.driver.Prepare(t.Flash(), error));
        EXPECT_EQ(t.LastResult(), "Serial Flash: Time-out: Device not ready!");
    }
    {
        DataFlashTarget t;
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask("spi never-ready"), "ok");
        t.Flash().SetClock(t.clock);
        ASSERT_TRUE(t.Use("AT45BASIC"));
        EXPECT_FALSE(t.driver.Erase(t.Flash()));
        EXPECT_EQ(t.LastResult(), "Serial Flash: Could not erase sector, FAILED - Addr= 00000000");
        EXPECT_GE(t.clock.Peek(), FlashDriverDF::DeviceReadyMs);
    }
    {
        // The chip erase may last as long as every page's: 17 pages of 256 bytes here.
        DataFlashTarget t;
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask("spi binary yes"), "ok");
        ASSERT_EQ(t.Ask("spi busy-polls 100000"), "ok");
        t.Flash().SetClock(t.clock);
        ASSERT_TRUE(t.Use("AT45TINY"));
        EXPECT_FALSE(t.driver.Erase(t.Flash()));
        EXPECT_EQ(t.LastResult(), "Serial Flash: Error erasing Chip!");
        EXPECT_GE(t.clock.Peek(), 17 * FlashDriverDF::DeviceReadyMs);
    }
}

// A DATAFLASH erases itself whole at one command, a basic DataFlash page by page.
TEST(DataFlashDriver, EraseClearsEveryPageAndRefusesAnEeprom) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("spi binary yes"), "ok");
    ASSERT_EQ(t.Ask("set-serial 0 1234"), "ok");
    ASSERT_EQ(t.Ask("set-serial 83F 5678"), "ok");
    ASSERT_TRUE(t.Use("AT45TINY"));
    EXPECT_TRUE(t.driver.Erase(t.Flash())) << t.LastResult();
    EXPECT_EQ(t.Serial(0, 1), "FFFF");
    EXPECT_EQ(t.Serial(0x83F, 1), "FFFF");
    const std::string chip = t.Ask("spi sent");
    EXPECT_NE(chip.find("C7 94 80 9A D7"), std::string::npos) << chip;
    EXPECT_EQ(chip.find("81 "), std::string::npos) << chip;

    // A basic DataFlash knows only the pages of 264 bytes: page 1 starts at bit 9.
    ASSERT_EQ(t.Ask("spi binary no"), "ok");
    ASSERT_EQ(t.Ask("set-serial 83F 5678"), "ok");
    ASSERT_TRUE(t.Use("AT45BASIC"));
    EXPECT_TRUE(t.driver.Erase(t.Flash())) << t.LastResult();
    EXPECT_EQ(t.Serial(0x83F, 1), "FFFF");
    const std::string pages = t.Ask("spi sent");
    EXPECT_NE(pages.find("81 00 02 00 D7"), std::string::npos) << pages;

    ASSERT_TRUE(t.Use("AT25640"));
    EXPECT_FALSE(t.driver.Erase(t.Flash()));
    EXPECT_EQ(t.Flash().StatusCode(), FlashStatus::Custom);
    EXPECT_EQ(t.LastResult(), "Serial Flash: Serial Erase not available for this Device!");
}

// Each fault leaves the flash different from the image: the quick verify of Program fails, and
// Verify names the first differing word.
TEST(DataFlashDriver, VerifyComparesEveryWord) {
    const std::vector<uint16_t> image = TestImage(3 * 128);
    struct Case {
        const char* fault;
        uint32_t word;
    };
    for (const Case& c : {Case{"spi stuck-page 90", 0x80}, Case{"spi flip 101 4", 0x101}}) {
        SCOPED_TRACE(c.fault);
        DataFlashTarget t;
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask("spi binary yes"), "ok");
        ASSERT_EQ(t.Ask(c.fault), "ok");
        ASSERT_TRUE(t.Use("AT45TINY"));
        EXPECT_FALSE(t.driver.Program(t.Flash(), {image, 0, image.size()}));
        EXPECT_EQ(t.LastResult(), "Serial Flash: Quick-Verify FAILED!!");
        t.Flash().Window().Select(0);
        EXPECT_FALSE(t.driver.Verify(t.Flash(), {image, 0, image.size()}));
        EXPECT_EQ(t.LastResult().rfind("Serial Flash: Verify FAILED at " + HexMinWidth(c.word, 8) + ": Exp=", 0), 0u)
            << t.LastResult();
        EXPECT_EQ(t.Flash().ExpectedValue(), image[c.word]);
    }
}

TEST(DataFlashDriver, LargePagesAreVerifiedInPieces) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("spi page 840"), "ok");
    ASSERT_TRUE(t.Use("AT45LARGE"));
    const std::vector<uint16_t> image = TestImage(2 * 1056);
    EXPECT_TRUE(t.driver.Program(t.Flash(), {image, 0, image.size()})) << t.LastResult();
    EXPECT_EQ(t.driver.PageShift(), 12);
    t.Flash().Window().Select(0);
    EXPECT_TRUE(t.driver.Verify(t.Flash(), {image, 0, image.size()})) << t.LastResult();
    ASSERT_EQ(t.Ask("spi flip 7D0 0"), "ok");
    t.Flash().Window().Select(0);
    EXPECT_FALSE(t.driver.Verify(t.Flash(), {image, 0, image.size()}));
    EXPECT_EQ(t.LastResult().rfind("Serial Flash: Verify FAILED at 000007D0:", 0), 0u) << t.LastResult();
}

// A last page shorter than a page keeps the words after the image.
TEST(DataFlashDriver, ShortLastPageKeepsTheRestOfThePage) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("spi binary yes"), "ok");
    ASSERT_EQ(t.Ask("set-serial 90 4321"), "ok");
    ASSERT_TRUE(t.Use("AT45TINY"));
    const std::vector<uint16_t> image = TestImage(130);
    EXPECT_TRUE(t.driver.Program(t.Flash(), {image, 0, image.size()})) << t.LastResult();
    EXPECT_EQ(t.Serial(0x81, 2), HexWords(image, 0x81, 1) + " FFFF");
    EXPECT_EQ(t.Serial(0x90, 1), "4321");
}

TEST(DataFlashDriver, DetectFindsTheDeviceById) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    std::string error;
    const FlashDeviceEntry* found =
        t.driver.Detect(t.Flash(), t.drivers.Catalog(), std::vector<uint16_t>{P03Low}, error);
    ASSERT_NE(found, nullptr) << error;
    EXPECT_EQ(found->name, "AT45TINY");
    ASSERT_EQ(t.Ask("spi device eeprom"), "ok");
    EXPECT_EQ(t.driver.Detect(t.Flash(), t.drivers.Catalog(), std::vector<uint16_t>{P03Low}, error), nullptr);
    EXPECT_EQ(error, "Unable to detect DataFlash");
}

// An erase is checked blank, on a QORCxxx too: a page that kept its words fails the erase at its
// first word, and the blank check finds it.
TEST(DataFlashDriver, EraseIsCheckedBlankOnAQorcChip) {
    DataFlashTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("spi binary yes"), "ok");
    ASSERT_TRUE(t.Use("AT45TINY"));
    ASSERT_EQ(t.Ask("set-serial 0 1234"), "ok");
    EXPECT_TRUE(t.driver.Erase(t.Flash())) << t.LastResult();
    EXPECT_TRUE(t.driver.BlankCheck(t.Flash())) << t.LastResult();

    ASSERT_EQ(t.Ask("set-serial 485 4321"), "ok");
    ASSERT_EQ(t.Ask("spi stuck-page 485"), "ok");
    EXPECT_FALSE(t.driver.Erase(t.Flash()));
    EXPECT_EQ(t.LastResult(), "Serial Flash: Device is NOT BLANK - Addr= 00000485: Read=4321");
    EXPECT_FALSE(t.driver.BlankCheck(t.Flash()));
    EXPECT_EQ(t.LastResult(), "Serial Flash: Device is NOT BLANK - Addr= 00000485: Read=4321");
}

// Ctrl+C while the pages are programmed and checked, wherever it comes (between pages or while
// the target driver works on one), ends the run as cancelled, never as a failed program.
TEST(DataFlashDriver, AnAbortIsReportedAsCancelled) {
    const std::vector<uint16_t> image = TestImage(6 * 128);
    for (int polls = 0; polls < 8; ++polls) {
        SCOPED_TRACE(polls);
        DataFlashTarget t;
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask("spi binary yes"), "ok");
        ASSERT_TRUE(t.Use("AT45TINY"));
        t.Flash().AbortAfterPolls(polls);
        // A run quick enough to end before the poll that stops it has succeeded.
        if (t.driver.Program(t.Flash(), {image, 0, image.size()})) {
            EXPECT_EQ(t.LastResult(), "Serial Flash: Program and Verify Success");
        } else {
            EXPECT_EQ(t.Flash().StatusCode(), FlashStatus::Aborted) << t.LastResult();
        }
        EXPECT_FALSE(t.Logged("message Dataflash-Driver Alert: Error programming Device"));
    }
}

// A DataFlash switched to binary pages is addressed by 256-byte pages on every chip, not by the
// description's 264: its pages land where the image has them.
TEST(DataFlashDriver, BinaryPagesAreReadFromThePartOnEveryChip) {
    DataFlashTarget t("QORB620");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("spi select 9 5 0"), "ok");
    ASSERT_EQ(t.Ask("spi binary yes"), "ok");
    ASSERT_TRUE(t.Use("AT45TINY", SerialPinKind::Dfcs));
    const std::vector<uint16_t> image = TestImage(3 * 128);
    EXPECT_TRUE(t.driver.Program(t.Flash(), {image, 0, image.size()})) << t.LastResult();
    EXPECT_EQ(t.LastResult(), "Serial Flash: Program and Verify Success");
    EXPECT_EQ(t.driver.PageWords(), 128u);
    EXPECT_EQ(t.Serial(0x7F, 2), HexWords(image, 0x7F, 2));
    EXPECT_EQ(t.Serial(0x17F, 2), HexWords(image, 0x17F, 1) + " FFFF");
}

// A QORB6xx reaches the device through I/O 16 and the dedicated select DFCS, and can blank-check.
TEST(DataFlashDriver, QorB6xxWithTheDedicatedSelect) {
    DataFlashTarget t("QORB620");
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("spi select 9 5 0"), "ok");
    ASSERT_TRUE(t.Use("AT45BASIC", SerialPinKind::Dfcs));
    EXPECT_TRUE(t.driver.BlankCheck(t.Flash())) << t.LastResult();
    const std::vector<uint16_t> image = TestImage(2 * 132);
    EXPECT_TRUE(t.driver.Program(t.Flash(), {image, 0, image.size()})) << t.LastResult();
    EXPECT_EQ(t.Serial(0x84, 1), HexWords(image, 0x84, 1));
    EXPECT_FALSE(t.driver.BlankCheck(t.Flash()));
    EXPECT_EQ(t.LastResult(), "Serial Flash: Device is NOT BLANK - Addr= 00000000: Read=" + HexMinWidth(image[0], 4));
    EXPECT_TRUE(t.driver.Erase(t.Flash())) << t.LastResult();
    EXPECT_TRUE(t.driver.BlankCheck(t.Flash())) << t.LastResult();
}

TEST(DataFlashPins, DisableListAndSelectLevels) {
    FlashDriverDF driver;
    SerialDeviceParams device;
    device.type = SerialDeviceType::DataFlash;
    const CpuClass& chip = Chip("QORC220");
    std::string error;
    EXPECT_FALSE(driver.SetDevice({{P03Low}, {0x84}}, device, chip, error));
    EXPECT_EQ(error, "Some Port in Disable-List not in Enable-List");
    EXPECT_FALSE(driver.Configured());
    // Selecting low idles high; a disable code with the level bit keeps it high, without it low.
    error.clear();
    ASSERT_TRUE(driver.SetDevice({{P03Low, 0x84}, {0x184}}, device, chip, error)) << error;
    EXPECT_TRUE(driver.Pins()[0].select.bits & SerialPinBits::Idle);
    EXPECT_TRUE(driver.Pins()[1].select.bits & SerialPinBits::Idle);
    ASSERT_TRUE(driver.SetDevice({{0x183}, {0x83}}, device, chip, error)) << error;
    EXPECT_FALSE(driver.Pins()[0].select.bits & SerialPinBits::Idle);
    EXPECT_EQ(driver.Pins()[0].select.reg, 0xE0u);
    EXPECT_EQ(driver.Pins()[0].direction.reg, 0x70u);
}

TEST(DataFlashPins, DecodingByFamily) {
    struct Case {
        const char* chip;
        uint16_t code;
        const char* error; // empty: decoded
        uint32_t selectRegister;
        uint32_t prepareRegister;
    };
    const Case cases[] = {
        {"QORB620", 0x10, "", 9, 0},
        {"QORC220", 0x10, "DFCS only available on QORB6xx", 0, 0},
        {"QORC220", 0x72, "", 0, 13},
        {"QORC220", 0x74, "Invalid SPICS Number", 0, 0},
        {"QORB620", 0x70, "SPICSx only available on QORCxxx", 0, 0},
        {"QORA430", 0x62, "", 1, 0},
        {"QORA430", 0x80, "P0.0 can't be used on QORA430", 0, 0},
        {"QORB620", 0xD1, "P5.1 can't be used on QORB620", 0, 0},
        {"QORB620", 0x9B, "P1.11 can't be used on QORB620", 0, 0},
        {"QORB620", 0x97, "", 9, 0},
        {"QORC220", 0x4A, "", 0xC000001, 0},
        {"QORC220", 0x4B, "MK11 can't be used on QORC220", 0, 0},
        {"QORB620", 0x20, "SELx, ROWx, MKx and BRx only available on QORB710, QORB720 and QORCxxx", 0, 0},
        {"QORA420", 0x80, "DF communication not implemented on QORA420", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + HexMinWidth(c.code, 3));
        SerialPin pin;
        std::string error;
        const bool decoded = DecodeSerialPin(Chip(c.chip), c.code, pin, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(decoded, error.empty());
        if (decoded) {
            EXPECT_EQ(pin.select.reg, c.selectRegister);
            EXPECT_EQ(pin.prepare.reg, c.prepareRegister);
        }
    }
}

} // namespace
} // namespace qor
