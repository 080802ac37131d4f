// The link's way to a real port: the COM number's device (ComPortPaths.h) opened through
// termios.
#pragma once
#include "platform/SerialPort.h"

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

} // namespace qor
