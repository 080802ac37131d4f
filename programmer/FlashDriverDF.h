// The DataFlash and SPI EEPROM driver: serial memories on the chip's SPI controller (I/O 16 or
// 28 and the data register after it), selected by port pins or select lines given as pin codes.
// The host identifies, erases and switches the page size through the SPI registers; the
// DataFlash target driver (image 11001) programs, reads, blank-checks and sums page by page.
//
// Every failure of an operation leaves a status code and its result line; every wait on the
// device is bounded (DeviceReadyMs) as well as polled for an abort.
#pragma once
#include "programmer/FlashDeviceCatalog.h"
#include "programmer/FlashDriver.h"
#include "programmer/FlashImageRange.h"
#include "programmer/SerialPinCodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class FlashDriverIf;

// The pin codes of a board definition: up to 15 enable and 15 disable codes.
struct SerialPinLists {
    std::vector<uint16_t> enable;
    std::vector<uint16_t> disable;
};

class FlashDriverDF : public FlashDriver {
public:
    static constexpr size_t MaxPins = 15;
    // How long the device may stay busy after a page erase or the page-size switch (after the
    // chip erase: this long for every page).
    static constexpr uint64_t DeviceReadyMs = 1000;

    FlashDriverDF() = default;

    // Decodes the pins for `chip` and keeps them with the device; false with the reason.
    bool SetDevice(const SerialPinLists& pins, const SerialDeviceParams& device, const CpuClass& chip,
                   std::string& error);
    void Clear();

    // Reads the device id with the driver's pins, or with `enableCodes` for this detection only,
    // and answers the first serial entry of the catalogue with that id (null: none; a device
    // that does not answer adds "Unable to detect DataFlash" to `error`).
    const FlashDeviceEntry* Detect(FlashDriverIf& context, const FlashDeviceCatalog& catalog,
                                   const std::optional<std::vector<uint16_t>>& enableCodes, std::string& error);
    // The set-up every operation starts with: pins, target driver, identification and the page
    // size of a DataFlash, the parameter block. False with the reason in `error` (empty when
    // the user was already told).
    bool Prepare(FlashDriverIf& context, std::string& error);

    bool Program(FlashDriverIf& context, const FlashImageRange& image);
    bool Verify(FlashDriverIf& context, const FlashImageRange& image);
    bool BlankCheck(FlashDriverIf& context);
    // A DATAFLASH by its chip erase, a basic DataFlash page by page.
    bool Erase(FlashDriverIf& context);

    void SetNames(std::string manufacturer, std::string device) {
        manufacturerName_ = std::move(manufacturer);
        deviceName_ = std::move(device);
    }
    uint32_t GetManufacturerId() const override { return 0; }
    std::string GetManufacturerName() const override { return manufacturerName_; }
    uint32_t GetDeviceId() const override { return 0; }
    std::string GetDeviceName() const override { return deviceName_; }
    // Words.
    uint32_t GetDeviceSize() const override { return static_cast<uint32_t>(device_.deviceSize / 2); }

    const std::vector<SerialPin>& Pins() const { return pins_; }
    int Type() const { return device_.type; }
    // After Prepare: the page as the device uses it.
    uint32_t PageWords() const { return pageWords_; }
    int PageShift() const { return pageShift_; }
    // The page address of word address `word` (a multiple of the page words) and back.
    uint32_t PageAddress(uint32_t word) const;
    uint32_t WordAddress(uint32_t page) const;

private:
    bool ChooseController(FlashDriverIf& context, bool identifying, std::string& error);
    bool SetPair(FlashDriverIf& context, const SerialPinPair& pair, bool high);
    bool PreparePins(FlashDriverIf& context, const std::vector<SerialPin>& pins);
    bool Select(FlashDriverIf& context, bool selected);
    bool SendByte(FlashDriverIf& context, uint8_t byte);
    // UnknownValue when the link failed.
    uint32_t ReceiveWord(FlashDriverIf& context);
    uint32_t ReceiveStatus(FlashDriverIf& context);
    bool Identify(FlashDriverIf& context, std::vector<uint16_t>& words);
    bool SwitchPageSize(FlashDriverIf& context);
    bool EraseChip(FlashDriverIf& context);
    // Every page of the device reads FFFF (the driver's blank check over runs of pages);
    // "Device is NOT BLANK" at the first word that does not.
    bool CheckPagesBlank(FlashDriverIf& context);
    // After an erase: "Blank checking..." and CheckPagesBlank.
    bool CheckErased(FlashDriverIf& context);
    void ComputePages(uint32_t pageBytes);
    bool StartChecked(FlashDriverIf& context, uint32_t start);
    bool CallOnPage(FlashDriverIf& context, int routine, uint32_t word, uint32_t words, uint8_t* answer = nullptr);
    // Programs `pages` pages from word `word` with `words`, which go to the driver's buffer with
    // their sums behind them. The driver checks the buffer against those sums first; a buffer
    // that came wrong is sent once more with every word read back.
    bool ProgramFromBuffer(FlashDriverIf& context, uint32_t word, std::span<const uint16_t> words, uint32_t pages);
    // Shows the reason of a failed Prepare and leaves it as the result.
    bool PrepareOrReport(FlashDriverIf& context);

    std::string manufacturerName_;
    std::string deviceName_;
    std::vector<SerialPin> pins_;
    SerialDeviceParams device_;
    uint16_t control_ = 0;
    uint8_t spiRegister_ = 0;
    bool cxxx_ = false;
    uint32_t pageBytes_ = 0;
    uint32_t pageWords_ = 1;
    int pageShift_ = 1;
};

} // namespace qor
