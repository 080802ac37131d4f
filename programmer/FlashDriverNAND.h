// The NAND flash driver: block 0 of an ONFI NAND flash behind the chip's NAND controller (a boot
// image, for example). The part is recognised by its ONFI parameter page, not by a description;
// the controller is driven through its register block and page data pass through the data
// window. Programming erases block 0 and writes it in pages of 1024 words, runs of pages at a time
// through the block driver, which takes a run from its buffer and drives the controller for each
// page itself; verification has the block driver read and sum runs of pages, and goes page by
// page where a run's sums differ, reading back the page whose sums differ.
//
// Nothing is ever written outside block 0: an image that does not fit is refused before the
// erase. Diagnostics of the controller go to the link's capture log.
#pragma once
#include "programmer/FlashDriver.h"

#include <cstdint>
#include <span>
#include <string>

namespace qor {

class FlashDriverIf;
struct QuickSum;
struct TargetProfile;

// What the ONFI parameter page says (byte offsets in the comments).
struct OnfiParameters {
    std::string manufacturer; // 32-43, trailing blanks removed
    std::string model;        // 44-63, trailing blanks removed
    uint16_t revision = 0;    // 4-5
    uint16_t features = 0;    // 6-7, bit 0: 16-bit data bus
    uint16_t optionalCommands = 0;
    uint32_t dataBytesPerPage = 0; // 80-83
    uint16_t spareBytesPerPage = 0;
    uint16_t bytes86 = 0, bytes90 = 0;
    uint16_t pagesPerBlock = 0;
    uint16_t blocksPerUnit = 0;
    uint8_t units = 0, addressCycles = 0, bitsPerCell = 0;
    uint16_t badBlocksPerUnit = 0, blockEndurance = 0;
    uint32_t bytes107 = 0; // 107-110
    bool Bus16() const { return (features & 1) != 0; }
};

// Reads the fields from a 256-byte parameter page; false when it does not start with "ONFI".
bool DecodeOnfiParameterPage(std::span<const uint8_t> page, OnfiParameters& parameters);

class FlashDriverNAND : public FlashDriver {
public:
    static constexpr uint32_t Registers = 0x0A008000;
    static constexpr uint32_t PageShift = 10;
    static constexpr uint32_t PageWords = 1u << PageShift;
    static constexpr uint64_t ControllerTimeoutMs = 1000;
    static constexpr uint64_t ReadyTimeoutMs = 5000;
    // Bits of a controller result: failed, error bit of register 24, error bits of register 0.
    static constexpr uint32_t ResultFailed = 0x8000;
    static constexpr uint32_t ResultErrorRegister = 0xC000;
    static constexpr uint32_t ResultErrorStatus = 0xE000;

    // Where page data pass: 0x80000000 with the profile's data-window flag, else 0x40000000.
    static uint32_t DataWindowFor(const TargetProfile& profile);

    uint32_t GetManufacturerId() const override { return 0; }
    std::string GetManufacturerName() const override { return onfi_.manufacturer; }
    uint32_t GetDeviceId() const override { return 0; }
    std::string GetDeviceName() const override { return onfi_.model; }
    uint32_t GetDeviceSize() const override { return 0; }

    bool Detected() const { return detected_; }
    uint32_t DataWindow() const { return dataWindow_; }
    const OnfiParameters& Parameters() const { return onfi_; }
    // Words of block 0: pages per block times 1024.
    uint32_t BlockWords() const { return uint32_t{onfi_.pagesPerBlock} * PageWords; }

    bool Detect(FlashDriverIf& context, std::string& error);
    // `words` from the window's current address, which must be 0; refused when they do not fit
    // block 0.
    bool Program(FlashDriverIf& context, std::span<const uint16_t> words);
    bool Verify(FlashDriverIf& context, std::span<const uint16_t> words);

    // The controller's status after the operation (0 when it succeeded).
    uint32_t Reset(FlashDriverIf& context, bool bus16);
    uint32_t RunController(FlashDriverIf& context);
    // Polls the part's status until it is ready; false on the time-out, a failed operation, a
    // controller error or an abort (`aborted` set).
    bool WaitReady(FlashDriverIf& context, uint64_t timeoutMs, bool& aborted);

private:
    bool SetRegister(FlashDriverIf& context, uint32_t reg, uint16_t value);
    // Writes the command registers of a page operation on `row` and runs the controller.
    uint32_t PageOperation(FlashDriverIf& context, uint16_t command, uint16_t mode, uint32_t row);
    uint32_t TargetAddress(FlashDriverIf& context) const;
    // The row (page) of the window's address.
    uint32_t Row(FlashDriverIf& context) const;
    bool Refuse(FlashDriverIf& context, const std::string& text);
    // The block driver with this part's data window and status read; a failure is shown and left
    // as the result ("Verify FAILED: " and the reason when `verifying`).
    bool UploadDriver(FlashDriverIf& context, bool verifying);
    // Programs `words` (at most a run, from the window's address) through the block driver and
    // answers the words programmed: all of them, or those up to a page the part showed programmed
    // only after the driver stopped waiting for it. A failure is reported.
    bool ProgramRun(FlashDriverIf& context, std::span<const uint16_t> words, uint32_t& programmed);
    // The page of a run of `pages` from `firstRow` at which the driver stopped (its row in the
    // call words); false when it cannot be read or lies outside the run.
    static bool StoppedPage(FlashDriverIf& context, uint32_t firstRow, uint32_t pages, uint32_t& page);
    // Verify with the block driver uploaded first, or the one that is there (`upload` false).
    bool VerifyBlock(FlashDriverIf& context, std::span<const uint16_t> words, bool upload);
    // The quick-verify sums of `words` words of the pages from the window's address on, read and
    // summed by the block driver in one call, continuing from `sum`.
    bool QuickSumRun(FlashDriverIf& context, uint32_t words, QuickSum& sum);
    // Page by page from the window's address, the sums continuing from `host`: the first page
    // that cannot be read or whose words differ is reported with its first differing word.
    bool ComparePages(FlashDriverIf& context, std::span<const uint16_t> words, QuickSum host);

    OnfiParameters onfi_;
    uint32_t dataWindow_ = 0;
    bool detected_ = false;
};

} // namespace qor
