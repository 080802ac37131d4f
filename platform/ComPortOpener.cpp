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

} // namespace qor
