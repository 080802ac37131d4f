// The link's way to a real port: the COM number's device (ComPortPaths.h) opened through
// termios, or one device path named directly (a headless program's --port PATH).
#pragma once
#include "platform/SerialPort.h"

#include <memory>
#include <string>

namespace qor {

class SettingsStore;

class ComPortOpener : public SerialPortOpenerIf {
public:
    // `settings` may be null; it must outlive the opener.
    explicit ComPortOpener(const SettingsStore* settings) : settings_(settings) {}
    std::unique_ptr<SerialPortIf> OpenComPort(unsigned portNumber, std::string& triedPath, std::string& error) override;

private:
    const SettingsStore* settings_;
};

// Opens one device path whatever the port number.
class PathPortOpener : public SerialPortOpenerIf {
public:
    explicit PathPortOpener(std::string path) : path_(std::move(path)) {}
    std::unique_ptr<SerialPortIf> OpenComPort(unsigned portNumber, std::string& triedPath, std::string& error) override;

private:
    std::string path_;
};

// The opener of a port given as "COMn" or as a device path, and the port number to link on
// (1 for a path).
struct PortChoice {
    std::unique_ptr<SerialPortOpenerIf> opener;
    unsigned number = 1;
};
PortChoice ChoosePort(const std::string& port);

} // namespace qor
