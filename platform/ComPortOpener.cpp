/*
 * Turns a COM number or a device path into an open serial port. ChoosePort picks the opener from
 * the user's text; its OpenComPort then settles the path, reports it in `triedPath` even on
 * failure, and leaves the opening to PosixSerialPort::Open.
 */
#include "platform/ComPortOpener.h"

#include "platform/ComPortPaths.h"
#include "platform/PosixSerialPort.h"

namespace qor {

std::unique_ptr<SerialPortIf> ComPortOpener::OpenComPort(unsigned portNumber, std::string& triedPath,
                                                         std::string& error) {
    triedPath = ComPortDevicePath(portNumber, settings_);
    if (triedPath.empty()) {
        triedPath = ComPortName(portNumber);
        error = triedPath + ": no serial device has this number";
        return nullptr;
    }
    return PosixSerialPort::Open(triedPath, error);
}

std::unique_ptr<SerialPortIf> PathPortOpener::OpenComPort(unsigned, std::string& triedPath, std::string& error) {
    triedPath = path_;
    return PosixSerialPort::Open(path_, error);
}

PortChoice ChoosePort(const std::string& port) {
    PortChoice choice;
    // "COM7" gives the numbered opener with 7, without settings; "/dev/ttyS0" parses as 0 and is
    // taken as a path.
    if (const unsigned number = ParseComPortName(port); number != 0) {
        choice.opener = std::make_unique<ComPortOpener>(nullptr);
        choice.number = number;
    } else {
        choice.opener = std::make_unique<PathPortOpener>(port);
    }
    return choice;
}

} // namespace qor
