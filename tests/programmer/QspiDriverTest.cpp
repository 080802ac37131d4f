// The QSPI NOR driver against the simulated chip's QSPI controller and flash: identification,
// configuration scripts, erase units, program and verify in memory-mapped mode, and the faults
// a verify must never pass (a stuck page, a flipped bit, two swapped words).
#include "common/TargetProfile.h"
#include "programmer/FlashDriverQSPI.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/QspiControllerSettings.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/programmer/support/RecordingFlashIf.h"
#include "tests/support/FixturePath.h"
#include "tests/support/serial/SteppingClock.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qor {
namespace {

using test::LinkOnKyvSim;
using test::RecordingFlashIf;

constexpr size_t QspiImageWords = 4096; // 8 KiB

std::vector<uint16_t> TestImage() {
    std::vector<uint16_t> words(QspiImageWords);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(i * 0x9E37 + 0x1234);
    return words;
}

std::string Hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// A QORC220 with the 16 MiB flash of qspi16m.ini, the devices of the test descriptions, a
// flash context and a clock stepping 100 ms a look for the time-out tests (a target-driver
// routine keeps the real clock: its own limit would pass before the simulated chip answers).
struct QspiTarget {
    LinkOnKyvSim sim;
    TargetProfile profile;
    FlashDriverSet drivers;
    test::SteppingClock clock{100};
    std::unique_ptr<RecordingFlashIf> flash;
    FlashDriverQSPI driver;
    bool ok = false;

    QspiTarget() {
        EXPECT_FALSE(ParseTargetProfile(profile, "QORC220").has_value());
        std::string error;
        ok = sim.Start({"--scenario", test::FixturePath("serialflash/kyvsim/qspi16m.ini")}, TargetLinkTraits{}, error);
        EXPECT_TRUE(ok) << error;
        std::string messages;
        EXPECT_TRUE(drivers.ScanTdfFolder(test::FixturePath("serialflash/tdf"), messages)) << messages;
        sim.Link().UseProfile(profile);
        flash = std::make_unique<RecordingFlashIf>(sim.Link(), profile);
        flash->Window().Attach(*flash);
        flash->Window().Select(0);
    }
    std::string Ask(const std::string& command) { return sim.Control().Ask(command); }
    RecordingFlashIf& Flash() { return *flash; }
    bool Select(const char* name, bool dual = false) {
        const FlashDeviceEntry* entry = drivers.Catalog().FindQspiDevice(name);
        EXPECT_NE(entry, nullptr) << name;
        return entry && driver.SelectDevice(entry, dual, false);
    }
    // The device's words from word address 0 (low byte first in the flash).
    std::vector<uint16_t> DeviceWords(size_t count) {
        std::vector<uint16_t> words;
        for (size_t at = 0; at < count; at += 1024) {
            const size_t n = std::min<size_t>(1024, count - at);
            char command[64];
            std::snprintf(command, sizeof command, "qspi dump 0 %zX %zX", 2 * at, 2 * n);
            const std::string answer = Ask(command);
            for (size_t i = 0; i + 4 < answer.size() + 1; i += 6) {
                const uint16_t low = static_cast<uint16_t>(std::stoul(answer.substr(i, 2), nullptr, 16));
                const uint16_t high = static_cast<uint16_t>(std::stoul(answer.substr(i + 3, 2), nullptr, 16));
                words.push_back(static_cast<uint16_t>(low | high << 8));
            }
        }
        return words;
    }
    // Checks the device (answering Yes to configuring it) and erases the image's range.
    bool CheckAndErase(size_t words, const char* device = "Winbond:W25Q128") {
        Flash().AnswerMessages({FlashBox::IdYes});
        std::string error;
        if (!Select(device) || !driver.CheckDevice(Flash(), error)) {
            ADD_FAILURE() << error;
            return false;
        }
        Flash().SetKind(FlashMemory::Qspi);
        const bool erased = driver.EraseRange(Flash(), static_cast<uint32_t>(words));
        Flash().Window().Select(0);
        return erased;
    }
    bool ProgramImage(const std::vector<uint16_t>& image) {
        return CheckAndErase(image.size()) && driver.Program(Flash(), {image, 0, image.size()});
    }
    std::string LastResult() {
        const std::vector<std::string> results = Flash().Results();
        return results.empty() ? "" : results.back();
    }
};

TEST(QspiDriver, EightKiBImageIsProgrammedAndVerified) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    const std::vector<uint16_t> image = TestImage();
    EXPECT_TRUE(t.ProgramImage(image)) << t.LastResult();
    EXPECT_EQ(t.LastResult(), "QSPI Flash: Program and Verify Success");
    EXPECT_EQ(t.DeviceWords(image.size()), image);
    // The device was configured for quad mode on the way: configuration register 1 bit 1.
    EXPECT_EQ(t.driver.ControllerRegister(), 100);
    EXPECT_EQ(t.driver.EraseUnits().size(), 256u);
    EXPECT_EQ(t.driver.EraseUnits().back(), 16384u);
}

// Each fault leaves the device different from the image; the verify names the first word that
// differs and never reports success.
TEST(QspiDriver, VerifyFailsAtTheFirstDifferingWord) {
    const std::vector<uint16_t> image = TestImage();
    struct Case {
        const char* name;
        std::vector<std::string> faults;
        uint32_t word;
    };
    const Case cases[] = {
        {"stuck page", {"qspi stuck-page 400"}, 0x200},
        {"flipped bit", {"qspi flip 1235 3"}, 0x91A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QspiTarget t;
        ASSERT_TRUE(t.ok);
        for (const std::string& fault : c.faults)
            ASSERT_EQ(t.Ask(fault), "ok");
        EXPECT_FALSE(t.ProgramImage(image));
        const std::string result = t.LastResult();
        EXPECT_EQ(result.rfind("QSPI Flash: Verify FAILED at " + Hex8(c.word) + ":", 0), 0u) << result;
        EXPECT_EQ(t.Flash().ErrorAddress(), c.word);
        EXPECT_EQ(t.Flash().ExpectedValue(), image[c.word]);
    }
}

// A verify whose target driver could not run says why: an upload that died is no difference at
// word 0, and a routine that never answered is no user's abort.
TEST(QspiDriver, VerifyWithoutItsTargetDriverNamesTheCause) {
    const std::vector<uint16_t> image(0x100, 0x4321);
    struct Case {
        const char* fault;
        const char* result;
    };
    const Case cases[] = {
        {"set-dropped 0 8", "QSPI Flash: Verify FAILED: Unable to upload Driver"},
        {"set-driver-silent", "QSPI Flash: Verify FAILED at 00000000: target driver did not answer"},
        {"set-driver-reply EE", "QSPI Flash: Verify FAILED at 00000000: target driver could not read the memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        QspiTarget t;
        ASSERT_TRUE(t.ok);
        ASSERT_TRUE(t.CheckAndErase(image.size()));
        ASSERT_EQ(t.Ask(c.fault), "ok");
        EXPECT_FALSE(t.driver.Verify(t.Flash(), {image, 0, image.size()}));
        EXPECT_EQ(t.LastResult(), c.result);
        EXPECT_FALSE(IsSuccessfulFlashResult(t.Flash().StatusCode(), t.Flash().CustomStatus()));
    }
}

// A page's commands go out together; when a reply of the batch is lost or doubled on the line the
// page is done again step by step, and the image still ends up in the device word for word. A
// part that stays busy past the batch's status reads is polled on; that holds for the parts that
// report readiness by their flag status or a DataFlash-style status as well.
TEST(QspiDriver, PageBatchThatGoesWrongIsDoneAgain) {
    const std::vector<uint16_t> image = TestImage();
    const std::pair<const char*, const char*> cases[] = {
        {"Winbond:W25Q128", "fault drop out cmd 300"}, {"Winbond:W25Q128", "fault dup out cmd 420"},
        {"Winbond:W25Q128", "qspi busy-polls 6"},      {"Winbond:W25Q128FS", "fault drop out cmd 300"},
        {"Winbond:W25Q128FS", "qspi busy-polls 6"},    {"Winbond:W25Q128DS", "qspi busy-polls 6"},
    };
    for (const auto& [device, fault] : cases) {
        SCOPED_TRACE(std::string(device) + ": " + fault);
        QspiTarget t;
        ASSERT_TRUE(t.ok);
        ASSERT_TRUE(t.CheckAndErase(image.size(), device));
        ASSERT_EQ(t.Ask(fault), "ok");
        EXPECT_TRUE(t.driver.Program(t.Flash(), {image, 0, image.size()})) << t.LastResult();
        EXPECT_EQ(t.LastResult(), "QSPI Flash: Program and Verify Success");
        EXPECT_EQ(t.DeviceWords(image.size()), image);
    }
}

TEST(QspiDriver, VerifyFindsTwoSwappedWords) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    const std::vector<uint16_t> image = TestImage();
    ASSERT_TRUE(t.ProgramImage(image)) << t.LastResult();
    // Words 0x700 and 0x701 change places: the same words, so only their order tells.
    char poke[64];
    std::snprintf(poke, sizeof poke, "qspi poke 0 E00 %02X %02X %02X %02X", image[0x701] & 0xFF, image[0x701] >> 8,
                  image[0x700] & 0xFF, image[0x700] >> 8);
    ASSERT_EQ(t.Ask(poke), "ok");
    t.Flash().Window().Select(0);
    EXPECT_FALSE(t.driver.Verify(t.Flash(), {image, 0, image.size()}));
    EXPECT_EQ(t.LastResult().rfind("QSPI Flash: Verify FAILED at 00000700:", 0), 0u) << t.LastResult();
}

TEST(QspiDriver, ProgramStopsAtAStatusErrorBit) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    const std::vector<uint16_t> image = TestImage();
    ASSERT_TRUE(t.CheckAndErase(image.size()));
    ASSERT_EQ(t.Ask("qspi error-bits 20"), "ok");
    EXPECT_FALSE(t.driver.Program(t.Flash(), {image, 0, image.size()}));
    EXPECT_EQ(t.LastResult().rfind("QSPI Flash: Program FAILED at 00000000: Exp=1234", 0), 0u) << t.LastResult();
    EXPECT_EQ(t.driver.LastStatus() & 0x20, 0x20);
}

// A controller that never gets idle reads no id: that is what the check says, not a mismatch of
// ids. An erase of the image's units is no chip erase, and says so.
TEST(QspiDriver, BusyControllerAndRangeEraseSayWhatHappened) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(t.Select("Winbond:W25Q128"));
    ASSERT_EQ(t.Ask("qspi controller-busy yes"), "ok");
    t.Flash().SetClock(t.clock);
    std::string error;
    EXPECT_FALSE(t.driver.CheckDevice(t.Flash(), error));
    EXPECT_EQ(error, "QSPI controller busy (I/O 102 stays busy): the device could not be identified");
    ASSERT_EQ(t.Ask("qspi controller-busy no"), "ok");
    ASSERT_TRUE(t.CheckAndErase(0x100));
    EXPECT_EQ(t.Flash().StatusCode(), FlashStatus::EraseSuccess);
    EXPECT_EQ(t.LastResult(), "QSPI Flash: Erase Success");
}

TEST(QspiDriver, ADeviceThatStaysBusyTimesOut) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    t.Flash().AnswerMessages({FlashBox::IdYes});
    std::string error;
    ASSERT_TRUE(t.Select("Winbond:W25Q128"));
    ASSERT_TRUE(t.driver.CheckDevice(t.Flash(), error)) << error;
    ASSERT_EQ(t.Ask("qspi never-ready"), "ok");
    t.Flash().SetClock(t.clock);
    const uint64_t before = t.clock.Peek();
    EXPECT_FALSE(t.driver.EraseRange(t.Flash(), 16));
    EXPECT_EQ(t.Flash().StatusCode(), FlashStatus::SectorEraseFailed);
    EXPECT_EQ(t.LastResult(), "Could not erase sector, FAILED - Addr= 00000000");
    EXPECT_GE(t.clock.Peek() - before, FlashDriverQSPI::EraseUnitMs);
}

// Each kind of device wait: the status register alone, the flag status before it, and the
// DataFlash-style status; each ends a wait for a device that stays busy.
TEST(QspiDriver, EveryStatusKindWaitsAndTimesOut) {
    for (const char* name : {"Winbond:W25X05", "Winbond:W25Q128FS", "Winbond:W25Q128DS"}) {
        SCOPED_TRACE(name);
        QspiTarget t;
        ASSERT_TRUE(t.ok);
        if (std::string(name) == "Winbond:W25X05") {
            ASSERT_EQ(t.Ask("qspi id EF 30 10"), "ok");
            ASSERT_EQ(t.Ask("qspi sector 1000"), "ok");
        }
        ASSERT_EQ(t.Ask("qspi busy-polls 3"), "ok");
        ASSERT_TRUE(t.Select(name));
        std::string error;
        ASSERT_TRUE(t.driver.CheckDevice(t.Flash(), error)) << error;
        const std::vector<uint16_t> image = TestImage();
        ASSERT_TRUE(t.driver.EraseRange(t.Flash(), 64)) << t.LastResult();
        t.Flash().Window().Select(0);
        const std::vector<uint16_t> part(image.begin(), image.begin() + 64);
        EXPECT_TRUE(t.driver.Program(t.Flash(), {part, 0, part.size()})) << t.LastResult();
        EXPECT_EQ(t.DeviceWords(64), part);
        ASSERT_EQ(t.Ask("qspi never-ready"), "ok");
        t.Flash().SetClock(t.clock);
        t.Flash().Window().Select(0);
        bool aborted = false;
        EXPECT_FALSE(t.driver.WaitReady(t.Flash(), 1000, aborted));
        EXPECT_FALSE(aborted);
        t.Flash().AbortAfterPolls(0);
        EXPECT_FALSE(t.driver.WaitReady(t.Flash(), 1000, aborted));
        EXPECT_TRUE(aborted);
    }
}

TEST(QspiDriver, ConfigurationRefusedLeavesTheDeviceAlone) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    t.Flash().AnswerMessages({FlashBox::IdNo});
    std::string error;
    ASSERT_TRUE(t.Select("Winbond:W25Q128"));
    EXPECT_FALSE(t.driver.CheckDevice(t.Flash(), error));
    EXPECT_EQ(error, "Device not configured");
    const std::vector<std::string>& log = t.Flash().Log();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "message Configure QSPI Operation: Device needs to be configured for proper QSPI "
                        "operation.\r\nPress YES to configure device now or NO to abort."),
              log.end());
    // Once configured, the check passes without asking.
    t.Flash().AnswerMessages({FlashBox::IdYes});
    error.clear();
    ASSERT_TRUE(t.driver.CheckDevice(t.Flash(), error)) << error;
    t.Flash().ClearLog();
    EXPECT_TRUE(t.driver.CheckDevice(t.Flash(), error)) << error;
    for (const std::string& line : t.Flash().Log())
        EXPECT_EQ(line.rfind("message", 0), std::string::npos) << line;
}

TEST(QspiDriver, DualPairIdentifiesAndRefusesAMismatch) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("qspi dual yes"), "ok");
    std::string error;
    ASSERT_TRUE(t.Select("Winbond:W25Q128", true));
    t.Flash().AnswerMessages({FlashBox::IdYes});
    ASSERT_TRUE(t.driver.CheckDevice(t.Flash(), error)) << error;
    EXPECT_TRUE(t.driver.Dual());
    ASSERT_EQ(t.Ask("qspi mismatch"), "ok");
    error.clear();
    EXPECT_FALSE(t.driver.CheckDevice(t.Flash(), error));
    EXPECT_EQ(error.rfind("DQSPI Pairing Mismatch!\r\nReg 0x0035: 0x", 0), 0u) << error;
    // A single device is no pair.
    ASSERT_EQ(t.Ask("qspi dual no"), "ok");
    error.clear();
    EXPECT_FALSE(t.driver.CheckDevice(t.Flash(), error));
    EXPECT_EQ(error, "Dual QSPI requested but not available!");
}

TEST(QspiDriver, IdentificationRefusals) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    struct Case {
        const char* id;
        uint32_t word;
    };
    const Case cases[] = {{"FF FF FF FF", 0}, {"4F 4E 46 49 00", 0}, {"C2 20 18", 0xC22018}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(t.Ask(std::string("qspi id ") + c.id), "ok");
        EXPECT_EQ(t.driver.ReadDeviceId(t.Flash(), true, false), c.word);
    }
    std::string error;
    ASSERT_TRUE(t.Select("Winbond:W25Q128"));
    EXPECT_FALSE(t.driver.CheckDevice(t.Flash(), error));
    EXPECT_EQ(error, "DeviceID Mismatch:, read 00C2:2018,\r\nexpected 00EF:4018");
    FlashDriverQSPI none;
    error.clear();
    EXPECT_FALSE(none.CheckDevice(t.Flash(), error));
    EXPECT_EQ(error, "No Driver Selected\r\n");
    EXPECT_EQ(none.GetDeviceName(), "GENERIC QSPI");
}

// The erase unit of a SPANSION_ERASE_UNIT device follows the fifth id byte.
TEST(QspiDriver, SpansionEraseUnitFollowsTheFifthIdByte) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_TRUE(t.Select("Spansion:S25FL256S"));
    for (auto [id, units] : {std::pair{"01 02 19 4D 01", 512u}, std::pair{"01 02 19 4D 00", 128u}}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(t.Ask(std::string("qspi id ") + id), "ok");
        std::string error;
        ASSERT_TRUE(t.driver.CheckDevice(t.Flash(), error)) << error;
        EXPECT_EQ(t.driver.EraseUnits().size(), units);
    }
}

// One chip erase instead of a command and a wait for each of the 16 units.
TEST(QspiDriver, EraseAllErasesTheChipInOneCommand) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("qspi size 10000"), "ok");
    ASSERT_EQ(t.Ask("qspi id EF 30 10"), "ok");
    ASSERT_EQ(t.Ask("qspi sector 1000"), "ok");
    ASSERT_EQ(t.Ask("qspi poke 0 0 00 11"), "ok");
    ASSERT_EQ(t.Ask("qspi poke 0 FFFE 22 33"), "ok");
    std::string error;
    ASSERT_TRUE(t.Select("Winbond:W25X05"));
    ASSERT_TRUE(t.driver.CheckDevice(t.Flash(), error)) << error;
    EXPECT_EQ(t.driver.EraseUnits().size(), 16u);
    EXPECT_TRUE(t.driver.EraseAll(t.Flash()));
    EXPECT_EQ(t.Flash().StatusCode(), FlashStatus::ChipEraseSuccess);
    EXPECT_EQ(t.Ask("qspi dump 0 0 2"), "FF FF");
    EXPECT_EQ(t.Ask("qspi dump 0 FFFE 2"), "FF FF");
    t.sim.Settle();
    size_t chipErases = 0, unitErases = 0;
    for (const std::string& line : t.sim.Transcript()) {
        chipErases += line.find("WrIo r=64 v=C705") != std::string::npos;
        unitErases += line.find("WrIo r=64 v=200B") != std::string::npos;
    }
    EXPECT_EQ(chipErases, 1u);
    EXPECT_EQ(unitErases, 0u);
}

// The target address picks the controller: below 0x40000000 I/O 96, up to 0xC0000000 I/O 100,
// above I/O 104 (after switching its pins through I/O 28 and 11).
TEST(QspiDriver, TargetAddressChoosesTheController) {
    struct Case {
        int controller;
        uint32_t address;
    };
    for (const Case& c : {Case{96, 0x20000}, Case{100, 0}, Case{104, 0xC0000000}}) {
        SCOPED_TRACE(c.controller);
        QspiTarget t;
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.Ask("qspi controller " + std::to_string(c.controller)), "ok");
        ASSERT_EQ(t.Ask("set-io 1C 1234"), "ok");
        t.Flash().Window().Select(c.address);
        EXPECT_EQ(t.driver.ReadDeviceId(t.Flash(), false, false), 0xEF4018u);
        EXPECT_EQ(t.driver.ControllerRegister(), c.controller);
        EXPECT_EQ(t.Ask("dump io 1C"), c.controller == 104 ? "0000" : "1234");
        if (c.controller == 104) {
            EXPECT_EQ(std::stoul(t.Ask("dump io B"), nullptr, 16) & 0x70, 0x70u);
        }
    }
}

TEST(QspiDriver, ControllerThatStaysBusyEndsTheWait) {
    QspiTarget t;
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Ask("qspi controller-busy yes"), "ok");
    EXPECT_EQ(t.driver.ReadDeviceId(t.Flash(), false, false), 0u);
}

TEST(QspiControllerSettings, DividerAndChipSelectTable) {
    QspiDeviceParams p;
    p.quadMaxMHz = 50;
    p.singleMaxMHz = 25;
    p.csHigh = 40;
    EXPECT_EQ(ComputeQspiControllerSettings(p, false, false)[3], 0x8002);
    EXPECT_EQ(ComputeQspiControllerSettings(p, false, true)[3], 0x8006);
    EXPECT_EQ(ComputeQspiControllerSettings(p, false, false)[2], 0x7090);
    EXPECT_EQ(ComputeQspiControllerSettings(p, true, false)[2], 0x7890);
    p.csHigh = 12;
    EXPECT_EQ(ComputeQspiControllerSettings(p, false, false)[2], 0x3090);
    for (uint32_t mhz : {100u, 120u, 200u})
        EXPECT_EQ(QspiClockDivider(mhz, 2), 0) << mhz;
    EXPECT_EQ(QspiClockDivider(0, 2), 2);
    EXPECT_EQ(QspiClockDivider(0, 6), 6);
    EXPECT_EQ(QspiClockDivider(1, 2), 99);
    // Quad read EB, 6 dummy cycles, 3 address bytes.
    const std::array<uint16_t, 4> quad = ComputeQspiControllerSettings(p, false, false);
    EXPECT_EQ(quad[0], 0x2EB);
    EXPECT_EQ(quad[1], (0x100 | (6 << 3 | 3) << 1) + 1);
    p.options = QspiOption::ExtendedSpi;
    EXPECT_EQ(ComputeQspiControllerSettings(p, false, false)[1], 0x100 | (6 << 3 | 3) << 1);
    const std::array<uint16_t, 4> single = ComputeQspiControllerSettings(p, false, true);
    EXPECT_EQ(single[0], 0x203);
    EXPECT_EQ(single[1], 3 << 1);
}

} // namespace
} // namespace qor
