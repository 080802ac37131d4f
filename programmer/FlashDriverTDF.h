// The parallel NOR flash driver: one description (a TdfDrv) drives identification, erase,
// programming and checks through the command tables it gives. Chips from the QORA43x on program
// and check in the block driver; older chips are programmed word by word or page by page from
// the host and read back for verification.
//
// Every operation works from the window's current address and reports through the context's
// status codes; a wait on the device is bounded by the sector time-out and leaves the device in
// read-array mode when it fails.
#pragma once
#include "programmer/FlashDeviceCatalog.h"
#include "programmer/FlashDriver.h"
#include "programmer/ParallelIdentification.h"
#include "programmer/TdfDrv.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qor {

class FlashDriverIf;

class FlashDriverTDF : public FlashDriver {
public:
    // A wait without a TimeSector in the description may take this long.
    static constexpr uint32_t DefaultTimeoutMs = 10000;
    static constexpr int Attempts = 3;
    static constexpr int RetryPauseMs = 100;
    // The longest pause between two looks at a part that is busy.
    static constexpr int PollPauseMs = 10;

    // Takes a copy of the description; nothing is selected until identification or SelectDevice.
    void UseDescription(const TdfDrv& description);
    // Selects one of the description's devices as a name look-up found it.
    void SelectDevice(size_t index);
    // Takes a name look-up's result; false when it found nothing.
    bool Select(const ParallelDeviceMatch& match);

    const TdfDrv& Description() const { return drv_; }
    std::optional<size_t> SelectedDevice() const { return selected_; }
    bool CfiPresent() const { return cfiPresent_; }
    uint32_t BufferWords() const { return bufferWords_; }
    // Sector boundaries in words from the start of the device, the last one its end.
    const std::vector<uint64_t>& Sectors() const { return sectors_; }

    uint32_t GetManufacturerId() const override { return drv_.manufacturerId; }
    std::string GetManufacturerName() const override;
    // The id of the device identification recognised (a CFI device reports the id it answered).
    uint32_t GetDeviceId() const override { return static_cast<uint32_t>(deviceId_); }
    std::string GetDeviceName() const override { return name_; }
    uint32_t GetDeviceSize() const override { return sizeWords_; }

    // Matches the identification against the description's devices; answers the identification
    // word (manufacturer << 16 | device).
    uint32_t Identify(const ParallelIdRecord& record);

    // Identifies the part; from the QORA43x on, uploads the block driver with the program table.
    bool Prepare(FlashDriverIf& context, std::string& error);
    // `words` go from the window's current address on (erased beforehand by the caller).
    bool Program(FlashDriverIf& context, std::span<const uint16_t> words);
    bool Verify(FlashDriverIf& context, std::span<const uint16_t> words);
    bool BlankCheck(FlashDriverIf& context);
    bool EraseAll(FlashDriverIf& context);
    bool EraseRange(FlashDriverIf& context, uint32_t words);

    // Writes one command table at the current address; `value` stands for USER. False when a
    // write was not acknowledged.
    bool RunCommands(FlashDriverIf& context, const std::vector<TdfCommand>& table, uint16_t value);
    // A page write: the BLOCK/BLOCK pair writes all of `data`, the others one word each.
    bool WriteData(FlashDriverIf& context, const std::vector<TdfCommand>& table, std::span<const uint16_t> data);
    // Waits until the device is done at the current address + `offset`; false on an error bit,
    // the time-out, a lost link or an abort (`aborted` set).
    bool WaitDone(FlashDriverIf& context, uint16_t expected, uint32_t timeoutMs, uint32_t offset, bool& aborted);

    // The words of the block driver's parameter block from internal RAM 67 on.
    std::vector<uint16_t> BlockDriverParameters(std::string& error) const;

private:
    uint32_t CommandBase(FlashDriverIf& context) const;
    uint32_t Timeout() const { return drv_.timeSector != 0 ? drv_.timeSector : DefaultTimeoutMs; }
    bool ProgramBlock(FlashDriverIf& context, std::span<const uint16_t> block, bool& aborted);
    bool ProgramByDriver(FlashDriverIf& context, std::span<const uint16_t> block);
    bool QuickVerify(FlashDriverIf& context, uint32_t start, std::span<const uint16_t> words);
    // Reads the range back from `start` and compares; code 10 at the first difference.
    bool ReadBackCompare(FlashDriverIf& context, uint32_t start, std::span<const uint16_t> words, bool total);
    bool EraseSector(FlashDriverIf& context, uint32_t address, int attempts);
    void ReadBackFailure(FlashDriverIf& context, uint32_t address, uint16_t expected, int code);

    TdfDrv drv_;
    std::optional<size_t> selected_;
    bool cfiPresent_ = false;
    uint32_t bufferWords_ = 0;
    int64_t deviceId_ = 0;
    uint32_t sizeWords_ = 0;
    std::string name_;
    std::vector<uint64_t> sectors_;
};

} // namespace qor
