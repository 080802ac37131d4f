// The board-definition writer without its window: what a board detection found (the chip's
// profile and the devices that answered), completed by the user's RAM size and geometry or QSPI
// SRAM family, board title and user defines, composed into the text of a .bdl file. Values the
// detection cannot see (RAM parameters, oscillator and options) are taken from the project's
// profile and board when their memories agree with the board's.
#pragma once
#include "common/TargetProfile.h"
#include "programmer/BoardDefinition.h"
#include "programmer/FlashDeviceCatalog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

// The RAM kinds of the writer (the kinds of the profile's RAM memories).
namespace BdlRamKind {
inline constexpr int None = 0;
inline constexpr int Sram = 1;
inline constexpr int Sdram = 2;
inline constexpr int DdrSdram = 3;
inline constexpr int QspiSram = 6;
} // namespace BdlRamKind

// A device the file names: where it answered, what it is, and how its port reads it.
struct BdlDevice {
    uint32_t base = 0;
    const FlashDeviceEntry* device = nullptr;
    bool dual = false;      // a QSPI pair on both byte lanes
    bool singleBit = false; // the QSPI device answered on one data line only
    std::string pins;       // a serial device's enable pins
};

// An entry of the size or second list with the value it stands for.
struct BdlChoice {
    std::string text;
    uint32_t value = 0;
};

inline constexpr const char* BdlNoTitle = "No Title set";
inline constexpr uint32_t BdlMultiPurposeQspi = 0xC0000000;

// "16kx16" ... "512kx16", "1Mx16" ... "512Mx16", "1Gx16" ... "4Gx16": 2^code 16-bit words.
std::string BdlRamSizeText(int code);
// The SDRAM organisations of 2^code words: SDR before DDR (DDR only on the QORC242), CL2 before
// CL3 (CL3 only with DDR), then by rows and columns; each carries its configuration word.
std::vector<BdlChoice> SdramGeometries(int code, const CpuClass& chip);
// Why a title cannot name a board section and a file, or nothing when it can.
std::optional<std::string> CheckBdlTitle(const std::string& title);

class BdlComposer {
public:
    // `detected` is the profile of the detection; `project` and `board` the project's (board
    // may be null).
    BdlComposer(const TargetProfile& detected, const TargetProfile& project, const BoardDefinition* board);

    void AddDevice(BdlDevice device) { devices_.push_back(std::move(device)); }
    const std::vector<BdlDevice>& Devices() const { return devices_; }

    int RamKind() const { return ramKind_; }
    // Whether the size list, and the second list (SDRAM geometry or QSPI SRAM family), apply.
    bool HasRamEntry() const { return ramPort_ != 0; }
    bool HasSecondList() const {
        return HasRamEntry() &&
               (ramKind_ == BdlRamKind::QspiSram || ramKind_ == BdlRamKind::Sdram || ramKind_ == BdlRamKind::DdrSdram);
    }
    const char* SecondListLabel() const {
        return ramKind_ == BdlRamKind::QspiSram ? "QSPI SRAM Family" : "RAM Configuration";
    }
    // Where the RAM parameters came from (empty without a RAM entry).
    const std::string& RamSource() const { return ramSource_; }
    const std::vector<BdlChoice>& SizeChoices() const { return sizes_; }
    int SelectedSize() const { return selectedSize_; }
    const std::vector<BdlChoice>& SecondChoices() const { return second_; }
    int SelectedSecond() const { return selectedSecond_; }
    void ChooseSize(int index);
    void ChooseSecond(int index);

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& UserDefines() const { return userDefines_; }
    void SetUserDefines(std::string defines) { userDefines_ = std::move(defines); }
    const TargetProfile& Profile() const { return profile_; }

    // The file text, lines ended by CR LF; false (with "<NoTitle>" in the section) for an empty
    // title.
    bool ComposeBdlText(std::string& text) const;
    // Writes the composed text and one more line end to `path` through a temporary file; false
    // with the reason, and nothing written, for an empty or unusable title or a failed write.
    bool Save(const std::string& path, std::string& error) const;

private:
    int& RamSizeCode();
    void FillSizes();
    void FillGeometries();

    TargetProfile profile_;
    std::vector<BdlDevice> devices_;
    int ramKind_ = BdlRamKind::None;
    int ramPort_ = 0; // 1 port A, 2 port B, 0 none
    std::string ramSource_;
    std::vector<BdlChoice> sizes_;
    int selectedSize_ = -1;
    std::vector<BdlChoice> second_;
    int selectedSecond_ = -1;
    std::string family_ = "none";
    int spiSramMhz_ = 16;
    int spiSramCsHigh_ = 35;
    bool spiSramQuad_ = true;
    std::string title_;
    std::string userDefines_;
};

} // namespace qor
