// The shell's device programming (DeviceProgrammingServiceIf) over the programmer: the device
// programmer dialog for the open project's chip and board, the device-list export, board
// detection with the board-definition writer's dialog, and the board folder scan. The debug link
// is lent by the frame; until one is lent, the service keeps its own link on the project's COM
// port and ends its session after every command.
#pragma once
#include "common/TargetProfile.h"
#include "platform/MonotonicClock.h"
#include "programmer/FlashDebugIf.h"
#include "shell/services/DeviceProgrammingServiceIf.h"

#include <functional>
#include <memory>
#include <string>

class wxWindow;

namespace qor {

class MSComm;
class ProgrammerBoardList;
class PromptIf;
class SerialPortOpenerIf;
class SettingsStore;
class TimerHostIf;

// What the open project gives device programming.
struct DeviceProgrammingProject {
    bool open = false;
    std::string folder;
    TargetProfile profile;
    std::string boardName;
    std::string imagePath; // the active configuration's image, built or not
    std::string keyText;   // a secret: only ever parsed
    FlashDebugPort port;
};

struct DeviceProgrammingParts {
    wxWindow* owner = nullptr;
    PromptIf* prompt = nullptr;
    // The "Programmer" section and the port settings live here.
    SettingsStore* settings = nullptr;
    TimerHostIf* timers = nullptr;
    ProgrammerBoardList* boards = nullptr;
    std::string driverFolder;
    std::string configFolder;
    std::function<DeviceProgrammingProject()> project;
    // The debug link to lend; unset or null: the service's own.
    std::function<MSComm*()> link;
    // A written board definition: added to the open project, the boards read again and the
    // board of that title made the project's.
    std::function<void(const std::string& path)> addFileToProject;
    std::function<void(const std::string& title)> useBoard;
};

class WxDeviceProgramming : public DeviceProgrammingServiceIf {
public:
    explicit WxDeviceProgramming(DeviceProgrammingParts parts);
    ~WxDeviceProgramming() override;

    void ProgramDevice() override;
    void ExportDeviceList() override;
    bool AutoDetectBoard() override;
    int ScanBoardFolder(const std::string& folder, std::string& errors) override;

private:
    MSComm& Link();
    void Box(const std::string& text, const std::string& caption);

    DeviceProgrammingParts parts_;
    CQorComIf comIf_; // nothing asks to stop a flash operation from the link
    MonotonicClock clock_;
    std::unique_ptr<SerialPortOpenerIf> opener_;
    std::unique_ptr<MSComm> ownLink_;
};

} // namespace qor
