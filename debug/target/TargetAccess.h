// The layer between the debugger and the link: it caches the Kyv core's registers as the
// monitor saved them when the core stopped (CoreRegisters.h), owns the Kyv breakpoints (trap
// words planted in code, the four hardware slots, and on QORCxxx chips running from external
// flash the stops planted in the instruction cache), starts the core with a temporary stop,
// reaches the DSP words of the QORAxxx chips and the Wyx cores of the later ones, and prepares
// the chip at the start of a debug session, its QSPI SRAM included.
//
// One file per job: TargetAccessRegisters.cpp, TargetAccessBreakpoints.cpp,
// TargetAccessHardware.cpp (hardware slots and cache stops), TargetAccessRun.cpp (GoUntil),
// TargetAccessMemory.cpp,
// TargetAccessDsp.cpp, TargetAccessSession.cpp (chip preparation and QSPI).
#pragma once
#include "buildsys/ProgramImage.h"
#include "buildsys/QspiCatalog.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/ITargetAccess.h"

#include <array>
#include <memory>
#include <string>

namespace qor {

class CQorComIf;
class MSComm;
struct TargetProfile;

class TargetAccess : public ITargetAccess {
public:
    static constexpr int HardwareSlots = 4;
    // Slots 1 to 3 serve breakpoints in cache mode; slot 0 stays the user's.
    static constexpr int FirstCacheSlot = 1;
    static constexpr uint32_t MaxHardwareAddress = 0x7FFFF;
    // What the monitor sends when the core stops again (AA 55 on the line).
    static constexpr uint32_t StopReply = 0x55AA;
    // Answers of the reads that do not apply to the chip family.
    static constexpr uint32_t NoDspWord = 0xADBADBAD;
    static constexpr uint32_t NoWyxWord = 0xBADBAD;
    static constexpr uint32_t NoWyxBreak = 0xFFFFFFFF;
    // The word SetWyxBreak plants in a Wyx core's memory; it answers the word it replaced.
    static constexpr uint32_t WyxBreakWord = 0x500801;
    // The first of the QSPI controller's four I/O registers.
    static constexpr uint8_t QspiControllerIo = 100;

    explicit TargetAccess(MSComm& link);
    ~TargetAccess() override;
    TargetAccess(const TargetAccess&) = delete;
    TargetAccess& operator=(const TargetAccess&) = delete;

    MSComm& Link() { return link_; }

    // The chip of the session: family, cache mode, and every hardware slot freed. PrepareTarget
    // does this first; a session that links otherwise calls it itself.
    void BindChip(const TargetProfile& profile);
    uint16_t FamilyId() const { return familyId_; }
    bool CacheMode() const { return cacheMode_; }

    void SetRunState(int state) override { runState_ = state; }
    int RunState() const override { return runState_; }
    bool Halted() const { return runState_ >= RunStateHalted; }

    // The image loaded into the target; words outside it read as 0xFFFF.
    void SetApplicationImage(std::unique_ptr<ProgramImage> image) { image_ = std::move(image); }
    const ProgramImage* ApplicationImage() const { return image_.get(); }

    // Registers (TargetAccessRegisters.cpp).
    void ResetRegisterCache(bool bank) override;
    bool ReadCoreRegister(int index) override;
    uint32_t GetCoreRegister(int index) override;
    bool WriteCoreRegister(int index, uint32_t value) override;
    bool SetFlagBit(int bit, bool on) override;
    bool BankFlag() const { return bank_; }
    uint16_t FrameBase() const { return frameBase_; }

    // Breakpoints (TargetAccessBreakpoints.cpp).
    TargetBreakpoint* InsertBreakpoint(int32_t address) { return breakpoints_.Insert(address); }
    TargetBreakpoint* FindBreakpoint(int32_t address) override { return breakpoints_.Find(address); }
    TargetBreakpoint* AddListingBreakpoint(int32_t address, int32_t listingLine) override {
        return breakpoints_.AddListing(address, listingLine);
    }
    TargetBreakpoint* AddSourceBreakpoint(int32_t address, std::string_view file, int32_t sourceLine) override {
        return breakpoints_.AddSource(address, file, sourceLine);
    }
    int CountBreakpoints(std::optional<std::string_view> file) const override { return breakpoints_.Count(file); }
    int UnmarkBreakpoints(std::optional<std::string_view> file) { return breakpoints_.Unmark(file); }
    int DeleteUnmarkedBreakpoints(std::optional<std::string_view> file) { return breakpoints_.DeleteUnmarked(file); }
    bool ArmBreakpoints(bool onlyPending) override;
    // With `restore` the target is repaired; refused (false, nothing changed) while the core
    // runs, since a running core cannot be written.
    bool RemoveBreakpoint(TargetBreakpoint* breakpoint, bool restore) override;
    void ClearBreakpoints(bool restore) override;
    TargetBreakpointList& Breakpoints() { return breakpoints_; }
    const TargetBreakpointList& Breakpoints() const { return breakpoints_; }

    // Hardware slots and cache stops (TargetAccessHardware.cpp). Always false, as the debug bar
    // expects; a slot above 3 or an address above 0x7FFFF is ignored.
    bool SetHardwareBreakpoint(int slot, uint32_t address);
    uint32_t HardwareSlot(int slot) const {
        return slot >= 0 && slot < HardwareSlots ? slots_[static_cast<size_t>(slot)] : 0;
    }
    unsigned CacheSlotMap() const { return cacheSlotMap_; }
    bool SetCacheBreakpoint(uint32_t address);
    void RestoreCacheTags(uint32_t address);

    // Starts the Kyv core at `start` with a temporary stop at `stop` (TargetAccessRun.cpp).
    bool GoUntil(uint32_t start, uint32_t stop) override;

    // Memory words, I/O registers and internal RAM over the link (TargetAccessMemory.cpp).
    uint32_t ReadMemoryWord(uint32_t address) override;
    bool ReadMemoryBlock(uint32_t address, int count, uint16_t* words) override;
    bool WriteMemoryWord(uint32_t address, uint16_t value) override;
    uint32_t ReadIoRegister(uint8_t reg) override;
    bool WriteIoRegister(uint8_t reg, uint16_t value) override;
    uint32_t ReadIramWord(uint16_t address) override;
    void ReadIramWords(uint16_t address, size_t count, uint32_t* words) override;
    bool WriteIramWord(uint16_t address, uint16_t value) override;

    // DSP words of the QORAxxx chips and the Wyx cores of the later ones (TargetAccessDsp.cpp).
    uint32_t ReadDspHigh(uint16_t index);
    uint32_t ReadDspWord24(uint16_t index);
    uint32_t ReadDspWord32(uint16_t index);
    void WriteDspWord(uint16_t index, uint32_t value);
    uint32_t ReadWyx(uint16_t address, uint16_t word) override;
    bool WriteWyx(uint16_t address, uint16_t word, uint32_t value) override;
    uint32_t SetWyxBreak(uint16_t address, uint8_t core);
    uint32_t WaitWyxBreak(uint16_t address, uint8_t core);
    uint32_t ReadWyxBreakData(uint16_t reg, uint8_t core);

    // Session (TargetAccessSession.cpp). The link's error code (MSComm::LinkError).
    int PrepareTarget(CQorComIf* comIf, unsigned port, bool highBaud, const TargetProfile& profile,
                      unsigned linkOptions, uint32_t cacheResource);
    // The QSPI NOR device of the board and where ConfigureQspiController computes its words.
    void SetQspiDevice(std::shared_ptr<const QspiDeviceDescription> device, bool dual, bool singleBit,
                       const QspiCatalogIf* catalog);
    // The QSPI SRAM on port A: its configuration word (0: none) and part family ("APS", "23LC").
    void SetQspiSram(uint16_t configWord, std::string part);
    // False when no device is set or a register write failed.
    bool ConfigureQspiController(uint8_t firstRegister);

private:
    uint16_t ImageWord(uint32_t address) const;
    bool ReadContext();
    uint32_t ReadFrameWord(uint16_t address);
    bool WriteFrameWord(uint16_t address, uint32_t value);
    bool WriteContext();
    void WriteHardwareRegisters();
    bool RestoreBreakpoint(TargetBreakpoint& breakpoint);
    void SetUpQspiSram();
    void RecomputeMonitorDivisor(uint32_t start);

    MSComm& link_;
    uint16_t familyId_ = 0;
    bool cacheMode_ = false;
    bool bank_ = false;
    uint16_t frameBase_ = 0;
    std::array<uint32_t, CoreRegister::Count> registers_{};
    int runState_ = 0;
    TargetBreakpointList breakpoints_;
    std::array<uint32_t, HardwareSlots> slots_{};
    unsigned cacheSlotMap_ = 0;
    std::unique_ptr<ProgramImage> image_;
    std::shared_ptr<const QspiDeviceDescription> qspiDevice_;
    bool qspiDual_ = false;
    bool qspiSingleBit_ = false;
    const QspiCatalogIf* qspiCatalog_ = nullptr;
    uint16_t qspiSramWord_ = 0;
    std::string qspiSramPart_;
};

} // namespace qor
