// The COM port window's entries over a prepared /sys/class/tty tree: sorted by port number, the
// stored port shown where it belongs when it is absent, long names cut, and the scan's results,
// also over simulated targets and a port where nothing answers.
#include "debug/link/ComPortListModel.h"
#include "debug/link/ComPortScan.h"
#include "platform/ComPortOpener.h"
#include "platform/MonotonicClock.h"
#include "tests/debug/support/ScanPortsOnKyvSim.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace qor {
namespace {

using Lines = std::vector<std::string>;

// A tty device with hardware behind it, and its node in the device folder.
void AddTty(const std::string& sys, const std::string& dev, const std::string& name, const std::string& product) {
    namespace fs = std::filesystem;
    const std::string usb = sys + "/../devices/usb1/" + name;
    fs::create_directories(usb + "/device/driver");
    fs::create_directories(sys);
    if (!product.empty()) {
        test::WriteFileBytes(usb + "/manufacturer", "Maker\n");
        test::WriteFileBytes(usb + "/product", product + "\n");
    }
    fs::create_directory_symlink(fs::absolute(usb), sys + "/" + name);
    test::WriteFileBytes(dev + "/" + name, "");
}

TEST(ComPortList, EntriesAreSortedAndTheStoredPortIsAlwaysThere) {
    std::vector<SerialPortEntry> ports = {
        {6, "/dev/ttyS5", ""},
        {4, "/dev/ttyS3", "Onboard"},
        {33, "/dev/ttyUSB0", std::string(120, 'x')},
    };
    ComPortListModel model(ports, 4); // COM5, not present
    const Lines texts = model.EntryTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "COM4: Onboard");
    EXPECT_EQ(texts[1], "COM5: (unavailable)");
    EXPECT_EQ(texts[2], "COM6");
    EXPECT_EQ(texts[3].size(), ComPortListModel::MaxEntryChars);
    EXPECT_EQ(texts[3].substr(0, 8), "COM33: x");
    EXPECT_EQ(model.StoredEntry(), 1u);
    EXPECT_EQ(model.IndexOf(1), 4); // OK on the unavailable entry keeps it
    EXPECT_EQ(model.IndexOf(2), 5);

    // The scan's result stays readable after a long name.
    model.Scan([](unsigned port) { return port == 33 ? std::string("QORB621") : std::string(); });
    const Lines scanned = model.EntryTexts();
    EXPECT_EQ(scanned[0], "COM4: Onboard (n/a)");
    EXPECT_EQ(scanned[3].size(), ComPortListModel::MaxEntryChars);
    EXPECT_EQ(scanned[3].substr(scanned[3].size() - 10), " (QORB621)");

    // No port at all: only the stored one.
    ComPortListModel none({}, 0);
    EXPECT_EQ(none.EntryTexts(), Lines{"COM1: (unavailable)"});
}

TEST(ComPortList, ThePortsOfAPreparedTtyTree) {
    const std::string root = test::ScratchFolder("comports");
    const std::string sys = root + "sys/class/tty";
    const std::string dev = root + "dev";
    std::filesystem::create_directories(dev);
    AddTty(sys, dev, "ttyUSB1", "Debug Board");
    AddTty(sys, dev, "ttyS3", "");
    AddTty(sys, dev, "ttyS5", "");
    const std::vector<SerialPortEntry> listed = ListSerialPorts(sys, dev);
    ASSERT_EQ(listed.size(), 3u);
    ComPortListModel model(listed, 4);
    EXPECT_EQ(model.EntryTexts(), (Lines{"COM4", "COM5: (unavailable)", "COM6", "COM34: Maker Debug Board"}));
}

TEST(ComPortList, ScanTellsTheChipsAndSendsASilentPortOnlyTheIdentification) {
    test::ScanPortsOnKyvSim ports;
    ASSERT_TRUE(ports.ok);
    ComPortOpener opener(nullptr);
    MonotonicClock clock;
    ComPortScan scan(opener, clock);
    ComPortListModel model(ports.Ports(), static_cast<int>(test::ScanPortsOnKyvSim::SilentPort) - 1);
    ASSERT_EQ(model.Count(), 3u);
    EXPECT_EQ(model.StoredEntry(), 2u);

    std::map<unsigned, std::chrono::milliseconds> waited;
    model.Scan([&](unsigned port) {
        const auto start = std::chrono::steady_clock::now();
        std::string chip = scan.DetectChip(port);
        waited[port] = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return chip;
    });
    EXPECT_EQ(model.EntryTexts(), (Lines{
                                      "COM41: " + ports.qorb.SlavePath() + " (QORB621)",
                                      "COM42: " + ports.qorc.SlavePath() + " (QORC242)",
                                      "COM43: " + ports.silent.SlavePath() + " (n/a)",
                                  }));
    // The silent port got the board's identification request and nothing that writes.
    EXPECT_EQ(ports.silent.ReadMaster(64, 200), std::vector<uint8_t>{0xBC});
    // The link gives up on a silent port after its bounded waits (about two seconds); the limit
    // leaves room for a loaded machine and catches a wait that never ends.
    EXPECT_LT(waited[test::ScanPortsOnKyvSim::SilentPort], std::chrono::seconds(10));

    // A number that opens nothing has no chip.
    EXPECT_EQ(scan.DetectChip(44), "");
    // Every port is closed after the scan: a second scan finds the chips again.
    EXPECT_EQ(scan.DetectChip(test::ScanPortsOnKyvSim::QorbPort), "QORB621");
}

} // namespace
} // namespace qor
