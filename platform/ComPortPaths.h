// Which device a COM number opens. In this order: the environment variable QOR_COMPORT_<n>
// (so that tests and scripts can put a pseudo-terminal behind a number), the value "COM<n>" of
// the settings section "Ports" (a user's own choice of device), and the machine's port list.
#pragma once
#include "platform/SerialPortList.h"

#include <string>
#include <string_view>

namespace qor {

class SettingsStore;

inline constexpr const char* PortsSection = "Ports";

// "COM7" (any letter case) gives 7; 0 when the text names no port.
unsigned ParseComPortName(std::string_view name);
std::string ComPortName(unsigned number);

// Empty when no device belongs to the number. `settings` may be null.
std::string ComPortDevicePath(unsigned number, const SettingsStore* settings,
                              const std::string& sysClassTty = SysClassTtyFolder,
                              const std::string& deviceFolder = DeviceFolder);

// Every port a COM number can open, sorted by number: the machine's, and those that the
// environment or the settings put behind a number. Such a port shows its device path as its
// name, in place of the machine's port of that number, which it hides. `settings` may be null.
std::vector<SerialPortEntry> ListComPorts(const SettingsStore* settings,
                                          const std::string& sysClassTty = SysClassTtyFolder,
                                          const std::string& deviceFolder = DeviceFolder);

} // namespace qor
