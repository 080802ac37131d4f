// What the shell asks of device programming: the programming dialog, the device-list export,
// automatic board definitions and the board list. Implemented by a shell adapter over the
// programmer's own API; tests use FakeDeviceProgrammingService.
#pragma once
#include <string>

namespace qor {

class DeviceProgrammingServiceIf {
public:
    virtual ~DeviceProgrammingServiceIf() = default;
    virtual void ProgramDevice() = 0;
    virtual void ExportDeviceList() = 0;
    // Connects, detects the board's memories and writes a board definition; reports its own
    // errors to the user.
    virtual bool AutoDetectBoard() = 0;
    // Reads every board definition of the folder into the board list; the number of files read
    // (0: none found), problems appended to `errors`.
    virtual int ScanBoardFolder(const std::string& folder, std::string& errors) = 0;
};

} // namespace qor
