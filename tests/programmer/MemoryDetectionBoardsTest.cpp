// Memory detection against simulated boards: the B7x0's chip selects, the Cxxx memory
// configurations with QSPI, NOR and NAND on port B and a multi-purpose QSPI flash, an SDRAM that
// never gets ready, and the choice among several devices.
#include "common/TargetProfile.h"
#include "platform/MonotonicClock.h"
#include "programmer/FlashDriverSet.h"
#include "tests/programmer/support/EngineTarget.h"
#include "tests/support/FixturePath.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

using test::EngineTarget;
using Entries = std::vector<std::pair<std::string, uint32_t>>;

// A CFI top-boot part of 0x40000 words (w = 18) and one of 0x200000 words (w = 21).
const std::string Nor18 = "0001 2201 7x8000,8x1000 cfi buffer 10";
// The sector list gives the size: 0x3F sectors of 0x8000 words and 8 of 0x1000 make 0x200000
// words. Nor18 has 7 of the large ones, hence 0x40000.
const std::string Nor21 = "0001 2201 3Fx8000,8x1000 cfi buffer 10";
// Chip selects 1-3 answer only while I/O 19 opens them all.
std::string ChipSelect(int cs, const std::string& part) {
    // The condition is register, mask and value in hexadecimal: I/O 19 must hold 0x1B in its high
    // byte. That is configuration 27 = 4 * 6 + 3, where each select spans 0x40000 << 6 = 0x1000000
    // words, so CS2 is found at 0x2000000 during the probe.
    return "nor" + std::to_string(cs) + " attach " + part + " at " + std::to_string(cs) + "000000:0:200000" +
           " when 13:FF00:1B00";
}

// A simulated board with the device descriptions of the detection fixture loaded. A test first
// sets registers and attaches parts, then calls Detect() and looks at the list, the profile and
// the registers.
struct DetectionBoard : EngineTarget {
    DetectedMemoryList list;
    // Stays -1 until Detect() has run, so that 0 means a detection that found nothing.
    int found = -1;

    DetectionBoard(const std::string& profileText, std::vector<std::string> arguments)
        : EngineTarget(profileText, std::move(arguments)) {
        std::string messages;
        // A constructor cannot use the fatal ASSERT macros, so a failed scan is reported here and
        // the test goes on.
        EXPECT_TRUE(set.ScanTdfFolder(test::FixturePath("detection"), messages)) << messages;
    }
    // The usual case of a chip and no further simulator options; the other constructor takes a
    // full argument list, as the SDRAM fault needs.
    DetectionBoard(const std::string& profileText, const std::string& chip)
        : DetectionBoard(profileText, {"--chip", chip}) {}

    void Detect() { found = set.DetectMemories(Flash(), profile, list); }
    // Reduces the list to names and bases in their order, so a comparison also fails on entries
    // that are swapped. The devices are checked separately.
    Entries Found() const {
        Entries entries;
        for (const DetectedMemory& entry : list.Entries())
            entries.emplace_back(entry.name, entry.base);
        return entries;
    }
    // The simulator takes the register number in hexadecimal: Io(19) asks for "dump io 13".
    uint32_t Io(int reg) {
        char command[32];
        std::snprintf(command, sizeof command, "dump io %X", reg);
        // std::stoul throws on an answer that is no number, so a refused command ends the test
        // instead of passing as 0.
        return static_cast<uint32_t>(std::stoul(Ask(command), nullptr, 16));
    }
};

TEST(MemoryDetection, B7x0ChipSelectsOpenedProbedAndConfigured) {
    // The parts in selects are all Nor18; only the part at CS0 varies in size, because its size
    // sets the spacing of the layout.
    struct Case {
        const char* what;
        std::string cs0;
        std::vector<int> selects;
        int configuration;
        Entries entries;
    };
    // With w = 18 the selects lie 0x40000 words apart, configuration 3. With w = 21 and only CS2
    // there are two halves of 0x80000 << 2 = 0x200000 words, configuration 4 * 2 + 2 = 10.
    const Case cases[] = {
        {"CS1 and CS2, w = 18", Nor18, {1, 2}, 3, {{"WCS0", 0}, {"WCS0.1", 0x40000}, {"WCS0.2", 0x80000}}},
        {"only CS2, w = 21", Nor21, {2}, 10, {{"WCS0", 0}, {"WCS0.2", 0x200000}}},
        {"only CS3 is configured and listed", Nor18, {3}, 3, {{"WCS0", 0}, {"WCS0.3", 0xC0000}}},
        {"no chip select", Nor18, {}, 0, {{"WCS0", 0}}},
    };
    for (const Case& c : cases) {
        DetectionBoard t("QORB740 INTRAM+EXTMEM", "QORB740");
        ASSERT_TRUE(t.ok);
        // Gives the low byte of I/O 19 a value of its own, without which the check after detection
        // could not tell a kept byte from a cleared one.
        t.Tell("set-io 13 0042");
        // The chip reaches word 0 of this part at 0x20000, yet the entry is listed with base 0.
        t.Tell("nor attach " + c.cs0 + " at 20000:0:200000");
        for (int cs : c.selects)
            t.Tell(ChipSelect(cs, Nor18));
        // Set before detection so that the check of Target() below shows that the caller's choice
        // survives the probing.
        t.set.SetTarget(ProgrammingTarget::Qspi);
        t.Detect();
        EXPECT_EQ(t.Found(), c.entries) << c.what;
        EXPECT_EQ(t.found, static_cast<int>(c.entries.size())) << c.what;
        EXPECT_EQ(t.profile.geometry, c.configuration) << c.what;
        // The low byte of I/O 19 is kept, the high byte holds the configuration.
        EXPECT_EQ(t.Io(19), 0x42u + 256u * static_cast<uint32_t>(c.configuration)) << c.what;
        EXPECT_EQ(t.set.Target(), ProgrammingTarget::Qspi) << c.what;
        for (const DetectedMemory& entry : t.list.Entries())
            EXPECT_EQ(entry.device->name, "TopBootCfi") << c.what;
    }
}

TEST(MemoryDetection, B630ProbesNothing) {
    DetectionBoard t("QORB630", "QORB630");
    ASSERT_TRUE(t.ok);
    t.set.SetTarget(ProgrammingTarget::EmbeddedOnly);
    t.Detect();
    EXPECT_EQ(t.found, 0);
    // A count of 0 could also follow from probes that got no answer; the empty transcript shows
    // that nothing was sent.
    EXPECT_TRUE(t.Transcript().empty());
    EXPECT_EQ(t.set.Target(), ProgrammingTarget::EmbeddedOnly);
}

TEST(MemoryDetection, NoConnectionNoEntries) {
    DetectionBoard t("QORC231", "QORC231");
    ASSERT_TRUE(t.ok);
    // The same chip yields entries in the tests below, so the empty result here comes from the
    // refused connection.
    t.Flash().SetConnects(false);
    t.Detect();
    EXPECT_EQ(t.found, 0);
    EXPECT_TRUE(t.Transcript().empty());
}

TEST(MemoryDetection, CxxxDualQspiOnPortBAndMpQspi) {
    DetectionBoard t("QORC210", "QORC210");
    ASSERT_TRUE(t.ok);
    // Package 0 with bit 12 of I/O 21 clear: nothing on port A, QSPI NOR on port B.
    t.Tell("set-io 15 0000");
    for (const char* command :
         {"qspi dual yes", "qspi size 800000", "qspi id EF 40 17", "mpqspi size 100000", "mpqspi id EF 40 14"})
        t.Tell(command);
    t.Detect();
    EXPECT_EQ(t.Found(), (Entries{{"DQSPI", 0x40000000}, {"MP QSPI", 0xC0000000}}));
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(t.list.Size(), 2u);
    EXPECT_EQ(t.list.Entries()[0].device->name, "W25Q64");
    EXPECT_EQ(t.list.Entries()[1].device->name, "W25Q80");
    // The size 0x800000 is 2 to the power of 23.
    EXPECT_EQ(t.profile.sizeB, 23);
    EXPECT_EQ(t.profile.memoryController, 1);
    EXPECT_TRUE(t.profile.portBCs1);
    EXPECT_EQ(t.profile.kindA, MemoryKind::None);
    EXPECT_EQ(t.profile.kindB, MemoryKind::QspiNor);
    // The memory controller as the profile wants it.
    EXPECT_EQ(t.Io(19), t.profile.ComputeMemoryControlWord());
    // Both registers are compared with the profile's own calculation, so the hardware and the
    // profile must agree; the fields checked above pin the profile itself.
    EXPECT_EQ(t.Io(9), t.profile.ComputeConfigRegister(9));
}

TEST(MemoryDetection, CxxxNorAndNandOnPortB) {
    {
        DetectionBoard t("QORC231", "QORC231");
        ASSERT_TRUE(t.ok);
        t.Tell("set-io 15 0000"); // SDRAM and NOR
        t.Tell("nor attach " + Nor18 + " at 40000000:0:200000");
        t.Detect();
        EXPECT_EQ(t.Found(), (Entries{{"DevB", 0x40000000}}));
        EXPECT_EQ(t.profile.sizeB, 18);
        EXPECT_EQ(t.profile.memoryController, 1);
        // The SDRAM is recorded in the profile only; the list holds just the flash on port B.
        EXPECT_EQ(t.profile.kindA, MemoryKind::Sdram);
        // The SDRAM was started for the probe and is left off again.
        EXPECT_EQ(t.Io(23), 0u);
    }
    {
        DetectionBoard t("QORC231", "QORC231");
        ASSERT_TRUE(t.ok);
        // Only bit 13 differs from the board above. It turns port B from NOR to NAND, and the
        // expected memoryController goes from 1 to 3.
        t.Tell("set-io 15 2000"); // SDRAM and NAND
        t.Tell("nand attach");
        t.Detect();
        ASSERT_EQ(t.Found(), (Entries{{"DevB", 0x40000000}}));
        // Compared by pointer: the entry must be the set's own ONFI entry, not one that merely
        // looks like it.
        EXPECT_EQ(t.list.Entries()[0].device, t.set.OnfiEntry());
        EXPECT_EQ(t.profile.memoryController, 3);
        EXPECT_TRUE(t.profile.portBCs1);
    }
}

TEST(MemoryDetection, SdramNeverReadySkipsItsRowAfterAThousandPolls) {
    DetectionBoard t("QORC231", {"--chip", "QORC231", "--sdram-never-ready"});
    ASSERT_TRUE(t.ok);
    t.Tell("set-io 15 0000");
    t.Tell("nor attach " + Nor18 + " at 40000000:0:200000");
    t.Tell("mpqspi id EF 40 14");
    t.Tell("mpqspi size 100000");
    // The clock only adds up the pauses asked for, so the test checks the waiting time without
    // spending it.
    ManualClock clock;
    int pauses = 0;
    t.Flash().SetPause([&](uint64_t ms) {
        ++pauses;
        clock.Advance(ms);
    });
    t.Detect();
    // Together the two checks give the pace: 1000 pauses that add up to 1000 ms, one millisecond
    // each on average.
    EXPECT_EQ(pauses, 1000);
    EXPECT_EQ(clock.NowMilliseconds(), 1000u);
    // The NOR behind the SDRAM's row is not probed; detection goes on with the other port.
    EXPECT_EQ(t.Found(), (Entries{{"MP QSPI", 0xC0000000}}));
    // The SDRAM is switched off after the failed start too, not only after a successful probe.
    EXPECT_EQ(t.Io(23), 0u);
}

TEST(MemoryDetection, ChoiceAmongDevices) {
    // One device: no question, it is the result.
    {
        DetectionBoard t("QORB740 INTRAM+EXTMEM", "QORB740");
        ASSERT_TRUE(t.ok);
        t.Tell("nor attach " + Nor18 + " at 20000:0:200000");
        // An arbitrary marker; selecting a device on this path must leave the start address as it
        // was.
        t.Flash().SetStartAddress(0x1234);
        const FlashDeviceEntry* device = t.set.SelectDetectedDevice(t.Flash(), t.profile);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->name, "TopBootCfi");
        // rfind with position 0 matches only at the start of the line, so this checks that no log
        // line begins with "menu".
        for (const std::string& line : t.Flash().Log())
            EXPECT_NE(line.rfind("menu", 0), 0u) << line;
        EXPECT_EQ(t.Flash().GetStartAddress(), 0x1234);
    }
    // Several: the menu lists them; dismissing it chooses nothing, an item chooses its device.
    for (int answer : {-1, 1}) {
        DetectionBoard t("QORB740 INTRAM+EXTMEM", "QORB740");
        ASSERT_TRUE(t.ok);
        t.Tell("nor attach " + Nor18 + " at 20000:0:200000");
        t.Tell(ChipSelect(1, Nor18));
        t.Flash().AnswerMenus({answer});
        t.set.SetTarget(ProgrammingTarget::Qspi);
        const FlashDeviceEntry* device = t.set.SelectDetectedDevice(t.Flash(), t.profile);
        std::vector<std::string> menus;
        for (const std::string& line : t.Flash().Log())
            if (line.rfind("menu", 0) == 0)
                menus.push_back(line);
        // The base is shown as two 16-bit halves: 0x40000 becomes 0004:0000.
        EXPECT_EQ(menus, (std::vector<std::string>{"menu Select Device: | WCS0[0000:0000]: AMD:TopBootCfi | "
                                                   "WCS0.1[0004:0000]: AMD:TopBootCfi"}));
        // Both items name the same device, so the test asks only whether one came back.
        EXPECT_EQ(device != nullptr, answer >= 0);
        EXPECT_EQ(t.set.Target(), ProgrammingTarget::Qspi);
    }
}

TEST(MemoryDetection, QspiPortChoiceOnCxxx) {
    DetectionBoard t("QORC210", "QORC210");
    ASSERT_TRUE(t.ok);
    t.Tell("mpqspi id EF 40 14");
    t.Tell("mpqspi size 100000");
    // Unlike the choice above, this one moves the start address to the base of the port and leaves
    // the id bytes EF 40 14 packed into one word.
    const FlashDeviceEntry* device = t.set.SelectQspiPortDevice(t.Flash(), true, false);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name, "W25Q80");
    EXPECT_EQ(t.Flash().IdentificationWord(), 0xEF4014u);
    // The start address is a signed int, so 0xC0000000 is cast to compare as the same negative
    // number.
    EXPECT_EQ(t.Flash().GetStartAddress(), static_cast<int>(0xC0000000u));

    DetectionBoard other("QORB740", "QORB740");
    ASSERT_TRUE(other.ok);
    // This chip offers no such port: the call gives null before anything is sent.
    EXPECT_EQ(other.set.SelectQspiPortDevice(other.Flash(), true, false), nullptr);
    EXPECT_TRUE(other.Transcript().empty());
}

} // namespace
} // namespace qor
