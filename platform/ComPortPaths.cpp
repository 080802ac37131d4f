/*
 * Maps COM numbers to device paths, for one number or as a whole list. ComPortDevicePath asks the
 * sources from strongest to weakest and returns at the first hit, while ListComPorts applies them
 * from weakest to strongest so that later ones overwrite. The two orders must stay mirror images,
 * or the list would show a device other than the one that opens.
 */
#include "platform/ComPortPaths.h"

#include "common/TextHelpers.h"
#include "platform/SettingsStore.h"

#include <cstdlib>
#include <map>

extern char** environ;

namespace qor {

namespace {
constexpr std::string_view ComPortVariable = "QOR_COMPORT_";
}

unsigned ParseComPortName(std::string_view name) {
    // At most 13 characters means at most ten digits after "COM", so the sum below cannot overflow
    // its 64 bits.
    if (name.size() < 4 || !StrEqualNoCase(name.substr(0, 3), "COM") || name.size() > 13)
        return 0;
    unsigned long long number = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    // 4294967295 still passes; 4294967296 and 0 both give 0, the mark for no port.
    return number > 0 && number <= 0xFFFFFFFFull ? static_cast<unsigned>(number) : 0;
}

std::string ComPortName(unsigned number) {
    return "COM" + std::to_string(number);
}

std::string ComPortDevicePath(unsigned number, const SettingsStore* settings, const std::string& sysClassTty,
                              const std::string& deviceFolder) {
    std::string variable = std::string(ComPortVariable) + std::to_string(number);
    // A variable that is set but empty counts as not set, and the search goes on.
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

std::vector<SerialPortEntry> ListComPorts(const SettingsStore* settings, const std::string& sysClassTty,
                                          const std::string& deviceFolder) {
    // Keyed by number, which sorts the result and leaves one entry for each number.
    std::map<unsigned, SerialPortEntry> ports;
    for (SerialPortEntry& port : ListSerialPorts(sysClassTty, deviceFolder))
        ports[port.number] = std::move(port);
    // Skips names that are no port and empty paths, so an empty setting hides nothing, just as
    // ComPortDevicePath passes over it.
    auto named = [&ports](unsigned number, const std::string& path) {
        if (number != 0 && !path.empty())
            ports[number] = {number, path, path};
    };
    // In the order of precedence of ComPortDevicePath: the environment is applied last.
    if (settings) {
        for (const std::string& name : settings->ValueNames(PortsSection))
            named(ParseComPortName(name), settings->GetString(PortsSection, name, ""));
    }
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        // The prefix holds no '=', so once it matches, `equals` lies at or behind its end and the
        // length computed below cannot wrap.
        if (equals == std::string_view::npos || text.substr(0, ComPortVariable.size()) != ComPortVariable)
            continue;
        // "QOR_COMPORT_7" reads as "COM7".
        const std::string name =
            "COM" + std::string(text.substr(ComPortVariable.size(), equals - ComPortVariable.size()));
        named(ParseComPortName(name), std::string(text.substr(equals + 1)));
    }
    std::vector<SerialPortEntry> list;
    for (auto& [number, port] : ports)
        list.push_back(std::move(port));
    return list;
}

} // namespace qor
