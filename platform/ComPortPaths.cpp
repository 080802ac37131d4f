#include "platform/ComPortPaths.h"

#include "common/TextHelpers.h"
#include "platform/SettingsStore.h"

#include <cstdlib>

namespace qor {

unsigned ParseComPortName(std::string_view name) {
    if (name.size() < 4 || !StrEqualNoCase(name.substr(0, 3), "COM") || name.size() > 13)
        return 0;
    unsigned long long number = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    return number > 0 && number <= 0xFFFFFFFFull ? static_cast<unsigned>(number) : 0;
}

std::string ComPortName(unsigned number) {
    return "COM" + std::to_string(number);
}

std::string ComPortDevicePath(unsigned number, const SettingsStore* settings, const std::string& sysClassTty,
                              const std::string& deviceFolder) {
    std::string variable = "QOR_COMPORT_" + std::to_string(number);
    if (const char* path = std::getenv(variable.c_str()); path && *path)
        return path;
    if (settings) {
        std::string path = settings->GetString(PortsSection, ComPortName(number), "");
        if (!path.empty())
            return path;
    }
    for (const SerialPortEntry& port : ListSerialPorts(sysClassTty, deviceFolder)) {
        if (port.number == number)
            return port.devicePath;
    }
    return {};
}

} // namespace qor
