// A stopped target made of a memory image and register values a developer gives, so that
// debugger expressions can be evaluated without a board (qordbg-dump --eval --image). Memory
// words come from the image by their full address (page in the high half); a word outside it,
// an I/O register, internal RAM and Wyx memory have no value. Nothing is ever written: the image
// is what was captured, not a target.
#pragma once
#include "buildsys/ProgramImage.h"
#include "debug/target/CoreRegisters.h"
#include "debug/target/ITargetAccess.h"

#include <array>

namespace qor {

class MemoryImageTarget : public ITargetAccess {
public:
    // Registers start at 0, so paged locations lie in page 0.
    explicit MemoryImageTarget(const ProgramImage& image);

    void SetRegisterValue(int index, uint32_t value);

    void SetRunState(int state) override { runState_ = state; }
    int RunState() const override { return runState_; }

    void ResetRegisterCache(bool) override {}
    bool ReadCoreRegister(int index) override { return index >= 0 && index < CoreRegister::Count; }
    uint32_t GetCoreRegister(int index) override;
    bool WriteCoreRegister(int, uint32_t) override { return false; }
    bool SetFlagBit(int, bool) override { return false; }

    TargetBreakpoint* FindBreakpoint(int32_t) override { return nullptr; }
    TargetBreakpoint* AddListingBreakpoint(int32_t, int32_t) override { return nullptr; }
    TargetBreakpoint* AddSourceBreakpoint(int32_t, std::string_view, int32_t) override { return nullptr; }
    int CountBreakpoints(std::optional<std::string_view>) const override { return 0; }
    bool ArmBreakpoints(bool) override { return false; }
    bool RemoveBreakpoint(TargetBreakpoint*, bool) override { return false; }
    void ClearBreakpoints(bool) override {}
    bool GoUntil(uint32_t, uint32_t) override { return false; }

    uint32_t ReadMemoryWord(uint32_t address) override;
    bool WriteMemoryWord(uint32_t, uint16_t) override { return false; }
    uint32_t ReadIoRegister(uint8_t) override;
    bool WriteIoRegister(uint8_t, uint16_t) override { return false; }
    uint32_t ReadIramWord(uint16_t) override;
    bool WriteIramWord(uint16_t, uint16_t) override { return false; }
    uint32_t ReadWyx(uint16_t, uint16_t) override;
    bool WriteWyx(uint16_t, uint16_t, uint32_t) override { return false; }

private:
    const ProgramImage& image_;
    std::array<uint32_t, CoreRegister::Count> registers_{};
    int runState_ = RunStateHalted;
};

} // namespace qor
