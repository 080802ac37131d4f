/*
 * Walks the tty class folder and turns each entry that has a name of a known family and a device
 * behind it into a port entry. The name alone fixes the number, while the attribute files decide
 * whether the port is listed and what it is called. Nothing under the device folder is opened.
 */
#include "platform/SerialPortList.h"

#include "common/BoundedFileRead.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qor {
namespace {

constexpr unsigned NumbersPerFamily = 32;
// Attribute files are a line of text; anything longer is not what we look for.
constexpr size_t MaxAttributeBytes = 500;
// From the tty's device up to the USB device that carries the names: port, interface, device.
constexpr int MaxLevelsToUsbDevice = 4;

struct Family {
    std::string_view prefix;
    unsigned first;
};
// No prefix here begins another, so the first match decides. The starts lie 32 apart, which keeps
// the blocks from overlapping.
constexpr Family Families[] = {
    {"ttyUSB", 33}, {"ttyACM", 65}, {"ttyAMA", 97}, {"rfcomm", 129}, {"ttyS", 1},
};

// The casts keep bytes from 0x80 up, which a signed char would make negative and so count as
// blanks.
std::string Trimmed(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ')
        ++start;
    return text.substr(start);
}

std::string Attribute(const std::filesystem::path& file) {
    std::string contents, error;
    if (!ReadWholeFile(file.string(), MaxAttributeBytes, contents, error))
        return {};
    return Trimmed(std::move(contents));
}

// Built-in UART slots that the kernel keeps without a chip behind them report type 0.
bool HasHardware(const std::filesystem::path& ttyFolder) {
    std::error_code ec;
    if (!std::filesystem::exists(ttyFolder / "device", ec))
        return false;
    if (std::filesystem::exists(ttyFolder / "type", ec))
        return Attribute(ttyFolder / "type") != "0";
    return true;
}

std::string UsbDisplayName(const std::filesystem::path& ttyFolder) {
    std::error_code ec;
    // The link is resolved first, so that parent_path climbs the real device tree and not the
    // class folder.
    std::filesystem::path folder = std::filesystem::canonical(ttyFolder / "device", ec);
    if (ec)
        return {};
    for (int level = 0; level < MaxLevelsToUsbDevice && folder.has_relative_path(); ++level) {
        if (std::filesystem::exists(folder / "product", ec)) {
            std::string product = Attribute(folder / "product");
            std::string maker = Attribute(folder / "manufacturer");
            // A product text that already begins with the maker's name is not given it twice.
            if (maker.empty() || product.rfind(maker, 0) == 0)
                return product;
            return product.empty() ? maker : maker + " " + product;
        }
        folder = folder.parent_path();
    }
    return {};
}

} // namespace

unsigned ComNumberOfDeviceName(std::string_view deviceName) {
    for (const Family& family : Families) {
        if (deviceName.substr(0, family.prefix.size()) != family.prefix)
            continue;
        std::string_view digits = deviceName.substr(family.prefix.size());
        // A leading zero is refused, so ttyS01 does not share COM2 with ttyS1.
        if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0'))
            return 0;
        unsigned index = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return 0;
            index = index * 10 + static_cast<unsigned>(c - '0');
        }
        // ttyS31 gives 32, the last number of its block; ttyS32 gives 0, since 33 belongs to
        // ttyUSB0.
        return index < NumbersPerFamily ? family.first + index : 0;
    }
    return 0;
}

std::vector<SerialPortEntry> ListSerialPorts(const std::string& sysClassTty, const std::string& deviceFolder) {
    std::vector<SerialPortEntry> ports;
    std::error_code ec;
    // A folder that cannot be read gives an empty list, and an error on the way ends the walk with
    // the ports found so far.
    for (std::filesystem::directory_iterator it(sysClassTty, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        unsigned number = ComNumberOfDeviceName(name);
        if (number == 0 || !HasHardware(it->path()))
            continue;
        ports.push_back({number, deviceFolder + "/" + name, UsbDisplayName(it->path())});
    }
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.number < b.number; });
    return ports;
}

} // namespace qor
