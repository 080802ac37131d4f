// Planting and removing the Kyv breakpoints in the target. A software breakpoint replaces the
// instruction word by the trap word and keeps the word it replaced; in cache mode the code runs
// from external flash, so breakpoints take hardware slots 1 to 3 instead.
#include "debug/link/MSComm.h"
#include "debug/target/TargetAccess.h"

namespace qor {

bool TargetAccess::ArmBreakpoints(bool onlyPending) {
    bool visited = false;
    for (TargetBreakpoint& breakpoint : breakpoints_.Items()) {
        if (onlyPending && !breakpoint.pending)
            continue;
        visited = true;
        breakpoint.pending = false;
        if (breakpoint.address == TargetBreakpoint::None)
            continue;
        const uint32_t address = static_cast<uint32_t>(breakpoint.address);
        const uint32_t word = link_.ReadXtMemAt(address);
        if (word == UnknownValue) {
            // Not planted: the next arming tries again.
            breakpoint.pending = true;
            continue;
        }
        // Already planted (by an earlier arming, or the code holds the trap word itself): the
        // word saved before stays, and a breakpoint that never saved one never writes one back.
        if (word == TargetBreakpoint::TrapWord)
            continue;
        breakpoint.savedWord = static_cast<int32_t>(word);
        if (cacheMode_ && breakpoint.slot == 0) {
            for (int slot = FirstCacheSlot; slot < HardwareSlots; ++slot) {
                if (!(cacheSlotMap_ & (1u << slot))) {
                    cacheSlotMap_ |= 1u << slot;
                    breakpoint.slot = slot;
                    break;
                }
            }
            // A fourth breakpoint finds no slot and stays unarmed; the session start allows three.
            if (breakpoint.slot == 0)
                continue;
        }
        if (breakpoint.slot != 0)
            SetHardwareBreakpoint(breakpoint.slot, address);
        else if (!link_.WriteWord(address, TargetBreakpoint::TrapWord))
            breakpoint.pending = true;
    }
    return visited;
}

bool TargetAccess::RestoreBreakpoint(TargetBreakpoint& breakpoint) {
    if (breakpoint.slot != 0) {
        SetHardwareBreakpoint(breakpoint.slot, 0);
        cacheSlotMap_ &= ~(1u << breakpoint.slot);
        breakpoint.slot = 0;
        return true;
    }
    if (breakpoint.address == TargetBreakpoint::None || breakpoint.savedWord == TargetBreakpoint::None)
        return true;
    return link_.WriteWord(static_cast<uint32_t>(breakpoint.address), static_cast<uint16_t>(breakpoint.savedWord));
}

bool TargetAccess::RemoveBreakpoint(TargetBreakpoint* breakpoint, bool restore) {
    if (!breakpoints_.Contains(breakpoint))
        return false;
    if (restore) {
        // A running core takes no writes: the link would time out and be lost.
        if (!Halted())
            return false;
        RestoreBreakpoint(*breakpoint);
    }
    return breakpoints_.Erase(breakpoint);
}

void TargetAccess::ClearBreakpoints(bool restore) {
    const bool repair = restore && Halted();
    for (TargetBreakpoint& breakpoint : breakpoints_.Items()) {
        if (repair)
            RestoreBreakpoint(breakpoint);
        // A slot of a deleted breakpoint is free again; the registers follow at the next write
        // to them with the core halted.
        else if (breakpoint.slot != 0)
            slots_[static_cast<size_t>(breakpoint.slot)] = 0;
    }
    breakpoints_.Clear();
    cacheSlotMap_ = 0;
}

} // namespace qor
