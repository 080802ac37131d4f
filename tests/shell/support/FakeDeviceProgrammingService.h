// Scripted stand-in for device programming in the shell's tests.
#pragma once
#include "shell/services/DeviceProgrammingServiceIf.h"

#include <string>
#include <vector>

namespace qor {

// Logs each programming request and answers with the outcome the test has set, without touching a
// device or reading a folder.
class FakeDeviceProgrammingService : public DeviceProgrammingServiceIf {
public:
    std::vector<std::string> calls;
    bool autoDetectSucceeds = true;
    int boardFilesFound = 0;
    std::string scanErrors;

    void ProgramDevice() override { calls.push_back("ProgramDevice"); }
    void ExportDeviceList() override { calls.push_back("ExportDeviceList"); }
    bool AutoDetectBoard() override {
        calls.push_back("AutoDetectBoard");
        return autoDetectSucceeds;
    }
    int ScanBoardFolder(const std::string& folder, std::string& errors) override {
        calls.push_back("ScanBoardFolder " + folder);
        // Appended, so text the caller already collected survives. The returned count is set
        // separately, which allows a scan that both finds boards and reports errors.
        errors += scanErrors;
        return boardFilesFound;
    }
};

} // namespace qor
