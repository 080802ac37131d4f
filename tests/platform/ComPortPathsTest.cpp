/*
 * Checks how serial devices get their COM numbers and how a COM number leads back to a device
 * path. FakeSysTree lays out a tty folder under a scratch folder, and the tests hand that folder
 * to the listing and lookup calls in place of the system's own. The last two tests stack three
 * sources for one number: an environment variable wins over the settings, and the settings win
 * over the device list. The environment is shared by the whole process, so the tests that set a
 * variable remove it again.
 */
#include "platform/ComPortPaths.h"
#include "platform/SerialPortList.h"
#include "platform/SettingsStore.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qor {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, because an ofstream does not create them and would fail
// silently. The stream is a temporary, so the file is flushed and closed by the end of the
// statement.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A /sys/class/tty as the kernel lays it out: each tty folder links to its device; a USB
// adapter's names sit in the USB device two folders above the tty's device.
struct FakeSysTree {
    // Has to stay declared before tty: members are initialised in the order of their declaration,
    // and tty is built from root.
    fs::path root;
    fs::path tty;

    explicit FakeSysTree(const std::string& folder) : root(folder), tty(root / "class/tty") {
        fs::create_directories(tty);
    }
    void AddUart(const std::string& name, const std::string& type) {
        fs::path device = root / "devices/platform/serial8250" / name;
        fs::create_directories(device);
        fs::create_directories(tty / name);
        // This link marks the entry as having hardware behind it. A relative target would be
        // resolved from the link's own folder, so the root has to be an absolute path.
        fs::create_directory_symlink(device, tty / name / "device");
        WriteFile(tty / name / "type", type + "\n");
    }
    void AddUsb(const std::string& name, const std::string& maker, const std::string& product) {
        // For ttyUSB1 the link leads to devices/usb1/1-ttyUSB1/1-1:1.0/ttyUSB1, and the name files
        // lie two levels up in 1-ttyUSB1.
        fs::path usb = root / "devices/usb1" / ("1-" + name);
        fs::path port = usb / "1-1:1.0" / name;
        fs::create_directories(port);
        // An empty maker leaves the file out altogether, which is the case where the product
        // stands alone as the display name.
        if (!maker.empty())
            WriteFile(usb / "manufacturer", maker + "\n");
        WriteFile(usb / "product", product + "\n");
        fs::create_directories(tty / name);
        fs::create_directory_symlink(port, tty / name / "device");
    }
    void AddVirtual(const std::string& name) { fs::create_directories(tty / name); }
};

// A number is the first number of the family's block plus the index in the name: ttyUSB2 is 33 + 2
// = 35. ttyS32 would come to 33 and collide with ttyUSB0, so it gets 0, the answer for "no COM
// number". A leading zero, a missing index and trailing letters give 0 too.
TEST(SerialPortList, NumbersEachDeviceFamilyInItsOwnBlock) {
    struct Case {
        const char* name;
        unsigned number;
    } cases[] = {
        {"ttyS0", 1},    {"ttyS11", 12},   {"ttyUSB0", 33}, {"ttyUSB2", 35}, {"ttyACM0", 65},
        {"ttyAMA1", 98}, {"rfcomm0", 129}, {"ttyS32", 0},   {"ttyUSB07", 0}, {"tty1", 0},
        {"ttyUSB", 0},   {"ttySAC0", 0},   {"console", 0},  {"ttyACM1x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComNumberOfDeviceName(c.name), c.number) << c.name;
}

TEST(SerialPortList, ListsDevicesWithHardwareAndTheirUsbNames) {
    FakeSysTree sys(test::ScratchFolder());
    sys.AddUart("ttyS0", "4");
    sys.AddUart("ttyS1", "0"); // a UART slot without a chip
    sys.AddUsb("ttyUSB1", "FTDI", "FT232R USB UART");
    sys.AddUsb("ttyACM0", "", "QOR Link Board");
    sys.AddUsb("ttyUSB0", "Prolific", "Prolific USB-Serial Controller");
    sys.AddVirtual("tty5");
    sys.AddVirtual("ttyS2"); // no device behind it

    // Seven entries go in and four come out, ordered by number and not by creation: ttyUSB0 was
    // added after ttyUSB1 but comes first. Its product already begins with its maker, so the maker
    // is not put in front again.
    auto ports = ListSerialPorts(sys.tty.string(), "/dev");
    // Stops the test here on a wrong count, since the indexing below would run past a shorter
    // list.
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0].number, 1u);
    EXPECT_EQ(ports[0].devicePath, "/dev/ttyS0");
    EXPECT_EQ(ports[0].displayName, "");
    EXPECT_EQ(ports[1].number, 33u);
    EXPECT_EQ(ports[1].displayName, "Prolific USB-Serial Controller");
    EXPECT_EQ(ports[2].number, 34u);
    EXPECT_EQ(ports[2].devicePath, "/dev/ttyUSB1");
    EXPECT_EQ(ports[2].displayName, "FTDI FT232R USB UART");
    EXPECT_EQ(ports[3].number, 65u);
    EXPECT_EQ(ports[3].displayName, "QOR Link Board");

    EXPECT_TRUE(ListSerialPorts(sys.root.string() + "/nowhere").empty());
}

TEST(ComPortPaths, ReadsComNames) {
    EXPECT_EQ(ParseComPortName("COM7"), 7u);
    EXPECT_EQ(ParseComPortName("com12"), 12u);
    EXPECT_EQ(ParseComPortName("COM0"), 0u);
    EXPECT_EQ(ParseComPortName("COM"), 0u);
    EXPECT_EQ(ParseComPortName("COM1a"), 0u);
    EXPECT_EQ(ParseComPortName("LPT1"), 0u);
    // Too large for 32 bits: it has to give 0 and not wrap round to some usable port number.
    EXPECT_EQ(ParseComPortName("COM99999999999"), 0u);
    EXPECT_EQ(ComPortName(3), "COM3");
}

TEST(ComPortPaths, EnvironmentThenSettingsThenTheDeviceList) {
    FakeSysTree sys(test::ScratchFolder());
    sys.AddUsb("ttyUSB2", "FTDI", "FT232R USB UART");
    SettingsStore settings;
    settings.SetString("Ports", "COM35", "/dev/serial/by-id/board");
    // Section and key are in lower case here, yet COM36 is found below, so the lookup must not
    // depend on case.
    settings.SetString("ports", "com36", "/dev/ttyS9");

    // A value inherited from the shell would win over the device list and spoil the next check.
    unsetenv("QOR_COMPORT_35");
    EXPECT_EQ(ComPortDevicePath(35, nullptr, sys.tty.string()), "/dev/ttyUSB2");
    EXPECT_EQ(ComPortDevicePath(35, &settings, sys.tty.string()), "/dev/serial/by-id/board");
    EXPECT_EQ(ComPortDevicePath(36, &settings, sys.tty.string()), "/dev/ttyS9");
    setenv("QOR_COMPORT_35", "/dev/pts/42", 1);
    EXPECT_EQ(ComPortDevicePath(35, &settings, sys.tty.string()), "/dev/pts/42");
    unsetenv("QOR_COMPORT_35");
    EXPECT_EQ(ComPortDevicePath(37, &settings, sys.tty.string()), "");
}

TEST(ComPortPaths, TheListHoldsThePortsTheEnvironmentAndTheSettingsName) {
    FakeSysTree sys(test::ScratchFolder());
    sys.AddUsb("ttyUSB2", "FTDI", "FT232R USB UART"); // COM35
    sys.AddUsb("ttyUSB0", "", "Debug Board");         // COM33
    SettingsStore settings;
    settings.SetString("Ports", "COM35", "/dev/serial/by-id/board");
    settings.SetString("Ports", "COM4", "/dev/ttyS9");
    settings.SetString("Ports", "LPT1", "/dev/lp0"); // no COM number
    settings.SetString("Ports", "COM5", "");         // names no device
    // COM4 is in the settings as well, and the variable has to win. The suffix x is no number, so
    // that variable must add no entry. Both are removed right after the call, before a check can
    // fail.
    setenv("QOR_COMPORT_4", "/dev/pts/42", 1);
    setenv("QOR_COMPORT_x", "/dev/pts/43", 1);
    const std::vector<SerialPortEntry> ports = ListComPorts(&settings, sys.tty.string());
    unsetenv("QOR_COMPORT_4");
    unsetenv("QOR_COMPORT_x");

    // Number, path and name are joined into one text, so a single comparison covers count, order
    // and fields. A port named by the environment or the settings shows its path as its name,
    // which is why 35 loses its USB name.
    std::vector<std::string> listed;
    for (const SerialPortEntry& port : ports)
        listed.push_back(std::to_string(port.number) + " " + port.devicePath + " " + port.displayName);
    // Each number once, as ComPortDevicePath would open it.
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "4 /dev/pts/42 /dev/pts/42",
                          "33 /dev/ttyUSB0 Debug Board",
                          "35 /dev/serial/by-id/board /dev/serial/by-id/board",
                      }));
    // Without settings and variables the two USB devices remain, COM33 and COM35.
    EXPECT_EQ(ListComPorts(nullptr, sys.tty.string()).size(), 2u);
}

} // namespace
} // namespace qor
