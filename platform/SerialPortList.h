// The serial ports of this machine as the link's COM numbers: each terminal device under
// /sys/class/tty with hardware behind it gets a number that depends only on its own name, so a
// board keeps its number when other adapters come and go. Each family of device names has a
// block of 32 numbers: ttyS0 is COM1, ttyUSB0 COM33, ttyACM0 COM65, ttyAMA0 COM97, rfcomm0
// COM129. A USB adapter's display name is its manufacturer and product text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct SerialPortEntry {
    unsigned number = 0;
    std::string devicePath;  // /dev/ttyUSB0
    std::string displayName; // "FTDI FT232R USB UART", empty when the device tells none
};

inline constexpr const char* SysClassTtyFolder = "/sys/class/tty";
inline constexpr const char* DeviceFolder = "/dev";

// The COM number of a device name ("ttyUSB2" gives 35); 0 for names outside the families.
unsigned ComNumberOfDeviceName(std::string_view deviceName);

// The present ports sorted by number. `sysClassTty` and `deviceFolder` are parameters so that a
// prepared tree can stand in for the machine's.
std::vector<SerialPortEntry> ListSerialPorts(const std::string& sysClassTty = SysClassTtyFolder,
                                             const std::string& deviceFolder = DeviceFolder);

} // namespace qor
