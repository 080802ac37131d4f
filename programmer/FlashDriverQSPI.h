// The QSPI NOR flash driver: a single device or a pair on both byte lanes of one of the chip's
// QSPI controllers (I/O 96, 100 or 104, four registers R0-R3 each). Transfers are set up in the
// registers and moved through the memory window at the device's target address. The driver
// identifies the device by its JEDEC id, brings its configuration register where the
// description wants it (command scripts), erases by erase units or the whole chip at once,
// programs by pages (each page's commands sent together) and verifies
// with the block driver's checksum in memory-mapped mode, reading a differing block back.
//
// Every wait is bounded: controller waits by ControllerIdleMs, device waits by the time limit of
// the operation, and all of them poll PollAbort.
#pragma once
#include "programmer/FlashDeviceCatalog.h"
#include "programmer/FlashDriver.h"
#include "programmer/FlashImageRange.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qor {

class FlashDriverIf;

class FlashDriverQSPI : public FlashDriver {
public:
    // Device waits of the operations, in milliseconds.
    static constexpr uint64_t PageProgramMs = 2000;
    static constexpr uint64_t EraseUnitMs = 5000;
    static constexpr uint64_t ScriptWriteMs = 2000;
    // A controller that stays busy this long is taken as broken.
    static constexpr uint64_t ControllerIdleMs = 1000;

    // Stores the device (null: none), whether a pair is wanted and single-bit mode.
    bool SelectDevice(const FlashDeviceEntry* entry, bool dualRequested, bool singleBit);
    const FlashDeviceEntry* Device() const { return entry_; }

    // Reads the JEDEC id at the context's current address: manufacturer << 16 | device id, 0 for
    // a blank, absent or ONFI NAND device (or a wait that ended). The eight id bytes go to the
    // context and to `bytes`.
    uint32_t ReadDeviceId(FlashDriverIf& context, bool allowDual, bool singleBit,
                          std::array<uint8_t, 8>* bytes = nullptr);
    // Identifies, checks the id, builds the erase-unit list and brings the configuration into
    // place (asking first). False with the reason added to `error`.
    bool CheckDevice(FlashDriverIf& context, std::string& error);

    // The whole device, then checked blank.
    bool EraseAll(FlashDriverIf& context);
    // Every erase unit overlapping `words` words from the current address.
    bool EraseRange(FlashDriverIf& context, uint32_t words);
    // `words` words from the current address read FFFF (the block driver's blank check in
    // memory-mapped mode); "Device is NOT BLANK" at the first word that does not.
    bool BlankCheck(FlashDriverIf& context, uint32_t words);
    // BlankCheck over the whole device.
    bool BlankCheckAll(FlashDriverIf& context);
    // Programs the image from the current address (erased before) and verifies it.
    bool Program(FlashDriverIf& context, const FlashImageRange& image);
    bool Verify(FlashDriverIf& context, const FlashImageRange& image);

    // Waits for the device: DataFlash-style status, or flag status and the status register.
    // False on a time-out, an abort (sets `aborted`), a lost link or a status error bit.
    bool WaitReady(FlashDriverIf& context, uint64_t timeoutMs, bool& aborted);

    // The configuration scripts: Run carries out `steps` with the configuration `value`, Check
    // reads the value, and when the masked bits differ asks before writing them.
    bool RunScript(FlashDriverIf& context, const std::vector<QspiScriptCommand>& steps, uint32_t& value,
                   std::string& error);
    bool CheckConfiguration(FlashDriverIf& context, const QspiConfiguration& config, std::string& error);

    uint32_t GetManufacturerId() const override;
    std::string GetManufacturerName() const override;
    uint32_t GetDeviceId() const override;
    std::string GetDeviceName() const override;
    uint32_t GetDeviceSize() const override;

    // The device's (or the pair's) size in words; 0 without a device.
    uint32_t DeviceWords() const;
    bool Dual() const { return dual_; }
    // The last identification or selection uses one data line.
    bool SingleBit() const { return singleBit_; }
    bool Identified() const { return identified_; }
    int ControllerRegister() const { return controller_; }
    // Ends of the erase units in KiB of one device.
    const std::vector<uint32_t>& EraseUnits() const { return eraseUnits_; }
    // The status word of the last device wait (both bytes for a pair).
    uint16_t LastStatus() const { return lastStatus_; }

private:
    enum class Wait { Done, TimedOut, Aborted, LinkDown };

    void ChooseController(FlashDriverIf& context);
    uint32_t TargetAddress(FlashDriverIf& context) const;
    bool WriteRegister(FlashDriverIf& context, int index, uint16_t value);
    Wait WaitClear(FlashDriverIf& context, int index, uint16_t bit);
    bool SetUpTransfer(FlashDriverIf& context, uint16_t r0, uint16_t r1, uint16_t r2);
    // Clears R2 bit 10 and waits until the controller is idle.
    Wait CloseTransfer(FlashDriverIf& context);
    // A command without address and data (write enable and the like), waited for.
    Wait Command(FlashDriverIf& context, uint8_t command);
    Wait PollStatus(FlashDriverIf& context, uint16_t r0, uint16_t r2, uint64_t timeoutMs, bool untilSet, uint16_t bits);
    // The status transfer already set up: reads until the bits are set (untilSet) or clear.
    Wait PollStatusReads(FlashDriverIf& context, uint64_t timeoutMs, bool untilSet, uint16_t bits);
    // Keeps the status word read; whether it shows the bits as wanted.
    bool StatusReached(uint32_t read, bool untilSet, uint16_t bits);
    bool StatusShowsError() const;
    // The pages of the image from `start` (QspiPageProgram.cpp); false after reporting the failure.
    bool ProgramPages(FlashDriverIf& context, uint32_t start, std::span<const uint16_t> words);
    struct PageBatch;
    struct ReadyStatus;
    ReadyStatus ReadyStatusOf() const;
    // One page's sequence as a batch, after `statusReads` reads of the status of the page before.
    void BuildPageBatch(FlashDriverIf& context, std::span<const uint16_t> words, int statusReads, PageBatch& out);
    bool ControllerWasIdle(const PageBatch& b) const;
    // One page from the context's address, each step waited for.
    bool ProgramPageStepwise(FlashDriverIf& context, std::span<const uint16_t> words, bool& aborted);
    void ReportPageFailure(FlashDriverIf& context, uint32_t address, uint16_t expected, bool aborted);
    bool EraseUnit(FlashDriverIf& context, uint32_t address, bool& aborted);
    bool EraseChip(FlashDriverIf& context, uint32_t base, bool& aborted);
    // The block driver uploaded and the controller in memory-mapped reading, for the checks
    // that read the device through the window; false after reporting why not.
    bool StartMappedCheck(FlashDriverIf& context);
    // Writes the memory-mapped settings into R0-R3.
    bool WriteMappedSettings(FlashDriverIf& context);
    uint16_t Lanes(uint16_t single, uint16_t pair) const { return dual_ ? pair : single; }
    uint32_t WordsPerKiB() const { return dual_ ? 1024 : 512; }
    uint32_t PageWords() const;
    const QspiDeviceParams& Params() const { return entry_->qspi; }

    const FlashDeviceEntry* entry_ = nullptr;
    int controller_ = 96;
    std::vector<uint32_t> eraseUnits_;
    bool dual_ = false;
    bool dualRequested_ = false;
    bool singleBit_ = false;
    bool identified_ = false;
    uint16_t lastStatus_ = 0;
    // How the last identification's controller waits ended.
    Wait idWait_ = Wait::Done;
};

} // namespace qor
