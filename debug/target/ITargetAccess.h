// What the debugger's views and the run control ask of the target: the Kyv core's registers as
// the monitor saved them, its breakpoints, starting it with a temporary stop, its memories, I/O
// registers and internal RAM, and the Wyx memories. TargetAccess implements it over the link; view tests use a
// recording double.
#pragma once
#include "debug/target/RunState.h"
#include "debug/target/TargetBreakpointList.h"

#include "common/UnknownValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qor {

class ITargetAccess {
public:
    // Run states from this one on mean the Kyv core is halted and its registers can be read.
    static constexpr int RunStateHalted = static_cast<int>(qor::RunState::Halted);

    virtual ~ITargetAccess() = default;

    virtual void SetRunState(int state) = 0;
    virtual int RunState() const = 0;

    // Forgets every cached register; `bank` selects the monitor's alternate save area.
    virtual void ResetRegisterCache(bool bank) = 0;
    virtual bool ReadCoreRegister(int index) = 0;
    virtual uint32_t GetCoreRegister(int index) = 0;
    virtual bool WriteCoreRegister(int index, uint32_t value) = 0;
    virtual bool SetFlagBit(int bit, bool on) = 0;

    virtual TargetBreakpoint* FindBreakpoint(int32_t address) = 0;
    virtual TargetBreakpoint* AddListingBreakpoint(int32_t address, int32_t listingLine) = 0;
    virtual TargetBreakpoint* AddSourceBreakpoint(int32_t address, std::string_view file, int32_t sourceLine) = 0;
    virtual int CountBreakpoints(std::optional<std::string_view> file) const = 0;
    virtual bool ArmBreakpoints(bool onlyPending) = 0;
    virtual bool RemoveBreakpoint(TargetBreakpoint* breakpoint, bool restore) = 0;
    virtual void ClearBreakpoints(bool restore) = 0;

    virtual bool GoUntil(uint32_t start, uint32_t stop) = 0;

    // Word reads answer UnknownValue when they fail; writes whether the target took the word.
    virtual uint32_t ReadMemoryWord(uint32_t address) = 0;
    // Reads count words from address on; false when any of them could not be read. Word by word
    // unless the target has a faster way.
    virtual bool ReadMemoryBlock(uint32_t address, int count, uint16_t* words) {
        for (int i = 0; i < count; ++i) {
            const uint32_t word = ReadMemoryWord(address + static_cast<uint32_t>(i));
            if (word > 0xFFFF)
                return false;
            words[i] = static_cast<uint16_t>(word);
        }
        return true;
    }
    virtual bool WriteMemoryWord(uint32_t address, uint16_t value) = 0;
    virtual uint32_t ReadIoRegister(uint8_t reg) = 0;
    virtual bool WriteIoRegister(uint8_t reg, uint16_t value) = 0;
    virtual uint32_t ReadIramWord(uint16_t address) = 0;
    // Internal-RAM words from address on, each as ReadIramWord answers it (UnknownValue where it
    // fails or lies beyond 0xFFFF). Word by word unless the target has a faster way.
    virtual void ReadIramWords(uint16_t address, size_t count, uint32_t* words) {
        for (size_t i = 0; i < count; ++i) {
            const size_t at = size_t{address} + i;
            words[i] = at <= 0xFFFF ? ReadIramWord(static_cast<uint16_t>(at)) : UnknownValue;
        }
    }
    virtual bool WriteIramWord(uint16_t address, uint16_t value) = 0;

    virtual uint32_t ReadWyx(uint16_t address, uint16_t word) = 0;
    // False when the chip has no Wyx cores or the target did not take the word.
    virtual bool WriteWyx(uint16_t address, uint16_t word, uint32_t value) = 0;
};

} // namespace qor
