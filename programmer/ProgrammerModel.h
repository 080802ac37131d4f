// The device programmer dialog without its window: which external memory type, manufacturer,
// device and programming destination are chosen, the image file and its start address and
// size, the serial chip-select pins, the result line and status text, and the four operations
// with their checks. It owns the programming engine and its copy of the target profile and
// keeps the user's choices in the "Programmer" section of the settings.
//
// The window (ProgrammerViewIf) only shows what the model holds and passes the user's actions
// on; every rule of the dialog lives here so that it runs headless.
#pragma once
#include "common/Key128.h"
#include "common/TargetProfile.h"
#include "debug/link/CQorComIf.h"
#include "platform/SettingsStore.h"
#include "platform/TimerHost.h"
#include "programmer/BoardDefinition.h"
#include "programmer/FlashDebugIf.h"
#include "programmer/FlashDriverSet.h"
#include "programmer/ProgrammerViewIf.h"

#include <string>
#include <vector>

namespace qor {

class MSComm;

// External memory types of the dialog (its check boxes); None on chips without any.
namespace ProgrammerMemory {
inline constexpr int None = 0;
inline constexpr int Parallel = 1;
inline constexpr int Serial = 2;
inline constexpr int Ram = 3;
inline constexpr int Qspi = 4;
inline constexpr int Nand = 5;
inline constexpr int Last = Nand;
} // namespace ProgrammerMemory

inline constexpr const char* ProgrammerSection = "Programmer";
// With the high-baud option, the rate of a USB debug-interface board's line while the programmer
// works (the serial boards switch to their own fast rate).
inline constexpr unsigned ProgrammerFastBaud = 921600;
inline constexpr const char* ProgrammerCaption = "Qorlan Device Programmer";

// What the opener hands the dialog.
struct ProgrammerInputs {
    MSComm* link = nullptr;
    // The project's key: whether it is secured (its fingerprint is not shown either) and the key.
    bool keySecured = true;
    Key128 key;
    std::string initialFolder;
    // The project's image, loaded when the dialog opens if it exists.
    std::string initialFile;
    const BoardDefinition* board = nullptr;
    FlashDebugPort port;
    TargetProfile profile;
    std::string driverFolder;
};

struct ProgrammerDestination {
    std::string text;
    int target = ProgrammingTarget::None;
};

// The text of an image's kind ("Firmware File", "Soundbank", ...).
std::string ImageKindText(const ProgramImage& image);

class ProgrammerModel {
public:
    static constexpr uint32_t ReconnectTimer = 1;
    static constexpr uint32_t ReconnectMs = 100;

    ProgrammerModel(ProgrammerInputs inputs, SettingsStore& settings, TimerHostIf& timers);
    ~ProgrammerModel();
    ProgrammerModel(const ProgrammerModel&) = delete;
    ProgrammerModel& operator=(const ProgrammerModel&) = delete;

    void SetView(ProgrammerViewIf* view) { view_ = view; }

    // The dialog opens: pins, memory type, driver folder, initial file, destinations.
    void Open();
    // The dialog closes: the pins kept without a board, the link's session ended.
    void Close();

    // User actions.
    void ChooseMemoryType(int type);
    void ChooseManufacturer(int index);
    void ChooseDevice(int index);
    void ChooseDestination(int index);
    bool LoadImage(const std::string& path);
    // Several dropped files are refused; one is loaded.
    void DropFiles(const std::vector<std::string>& paths);
    void LeaveStartHigh(std::string_view text);
    void LeaveStartLow(std::string_view text);
    void LeaveSize(std::string_view text);
    void SetSerialEnableText(std::string text) { serialEnable_ = std::move(text); }
    void SetSerialDisableText(std::string text) { serialDisable_ = std::move(text); }
    void Program();
    void Verify();
    void BlankCheck();
    void Erase();
    void AutoSelect();

    // What the dialog shows.
    int MemoryType() const { return type_; }
    bool TypeEnabled(int type) const;
    bool TypeVisible(int type) const;
    bool AutoSelectVisible() const { return type_ == ProgrammerMemory::Parallel || type_ == ProgrammerMemory::Qspi; }
    bool DeviceListsVisible() const {
        return type_ == ProgrammerMemory::Parallel || type_ == ProgrammerMemory::Serial ||
               type_ == ProgrammerMemory::Qspi;
    }
    bool SerialPinsVisible() const { return type_ == ProgrammerMemory::Serial; }
    bool NandInfoVisible() const { return type_ == ProgrammerMemory::Nand; }
    const std::vector<std::string>& Manufacturers() const { return manufacturers_; }
    int SelectedManufacturer() const { return manufacturer_; }
    std::vector<std::string> Devices() const;
    int SelectedDevice() const { return device_; }
    const std::vector<ProgrammerDestination>& Destinations() const { return destinations_; }
    int SelectedDestination() const { return destination_; }
    const std::string& ProfileText() const { return profileText_; }
    const std::string& NandInfo() const { return nandInfo_; }
    const std::string& IdText() const { return idText_; }
    const std::string& FilePath() const { return filePath_; }
    const std::string& KindText() const { return kindText_; }
    const std::string& StartHigh() const { return startHigh_; }
    const std::string& StartLow() const { return startLow_; }
    const std::string& SizeText() const { return sizeText_; }
    const std::string& SerialEnableText() const { return serialEnable_; }
    const std::string& SerialDisableText() const { return serialDisable_; }
    const std::string& ResultText() const { return result_; }
    int ResultColour() const { return resultColour_; }
    const std::string& StatusText() const { return status_; }
    bool ProgramEnabled() const { return programEnabled_; }
    bool BlankCheckEnabled() const { return blankEnabled_; }
    bool EraseEnabled() const { return eraseEnabled_; }
    bool AddressEditsEnabled() const { return !isHex_; }
    const std::string& InitialFolder() const { return inputs_.initialFolder; }

    // For the flash context of an operation.
    FlashDriverSet& Engine() { return engine_; }
    MSComm& Link() { return *inputs_.link; }
    const TargetProfile& Profile() const { return profile_; }
    ProgrammerViewIf* View() { return view_; }
    void SetResult(std::string text, int colour);
    void SetStatus(std::string text);
    int StartAddress() const;
    void ShowStartAddress(uint32_t address);
    bool ConnectTarget(ProgrammerViewIf& view);
    // Timer 1: a link that was lost is connected again.
    void ReconnectTick();

private:
    // A half of the start address as typed: four hex digits, or "0000" after "Invalid Hex".
    std::string CheckedStartHalf(std::string_view text);
    void ApplyType();
    void LoadDriverFolder();
    void FillDevices();
    void FillDestinations();
    void ApplyDestination();
    void SelectDefaultDestination();
    void ShowNandInfo();
    // Decoded pins handed to the serial driver before targets 3 and 6; false cancels.
    bool PrepareSerialPins();
    // The key checks before an encrypted firmware image is programmed on a Cxxx; false cancels.
    bool CheckFirmwareKey(FlashDriverIf& context);
    int Box(std::string_view text, std::string_view caption, PromptButtons buttons);
    const FlashDeviceEntry* SelectedEntry() const;
    std::string PreferredManufacturer() const;
    std::string PreferredDevice() const;
    void StoreSetting(const char* name, const std::string& value);
    int ConnectChip();
    template <typename Operation>
    void RunOperation(Operation operation);

    ProgrammerInputs inputs_;
    SettingsStore& settings_;
    TimerHostIf& timers_;
    ProgrammerViewIf* view_ = nullptr;
    CQorComIf comIf_; // a lost link is not reported and a wait is never stopped from the link
    TargetProfile profile_;
    FlashDriverSet engine_;
    int type_ = ProgrammerMemory::Parallel;
    bool initialised_ = false;
    bool isHex_ = false;
    std::vector<std::string> manufacturers_;
    int manufacturer_ = -1;
    std::vector<const FlashDeviceEntry*> devices_;
    int device_ = -1;
    std::vector<ProgrammerDestination> destinations_;
    int destination_ = -1;
    int firstEmbeddedOnly_ = -1, firstEmbeddedExternal_ = -1, firstExternal_ = -1;
    bool hasParallelDevice_ = false;
    bool hasSerialDevice_ = false;
    SerialDeviceParams serialParams_;
    std::string profileText_, nandInfo_, idText_, filePath_, kindText_;
    std::string startHigh_ = "0000", startLow_ = "0000", sizeText_;
    std::string serialEnable_, serialDisable_;
    std::string result_, status_;
    int resultColour_ = 0;
    // A memory detection set the chip up its own way: the next connection starts over.
    bool reconnect_ = false;
    bool programEnabled_ = false, blankEnabled_ = false, eraseEnabled_ = false;
};

} // namespace qor
