// A Wyx program's breakpoints: kept in address order, armed and restored through the store.
#include "debug/wyx/WyxProgram.h"

#include "common/UnknownValue.h"
#include "debug/target/TargetAccess.h"
#include "debug/wyx/WyxBreakpointStore.h"

#include <algorithm>

namespace qor::wyx {

// Holds the breakpoints in a std::list, so pointers handed out by AddBreakpoint and FindBreakpoint
// survive the insertion or removal of others. Core memory and editor markers are reached only
// through the store, which must outlive the program. A revalidation runs ClearKeepMarks, sets the
// marks of what it still finds, then calls DeleteUnkeptBreakpoints.
WyxProgram::WyxProgram(WyxBreakpointStore& store, std::string_view name, int index)
    : store_(store), name_(name), index_(index) {}

WyxBreakpoint* WyxProgram::AddBreakpoint(const StringList& files, int32_t sourceLine, int32_t listingLine,
                                         int32_t address) {
    // Finds the first address not below the new one: with 0x10 and 0x30 present, 0x20 goes in
    // before 0x30.
    auto at = std::find_if(breakpoints_.begin(), breakpoints_.end(),
                           [address](const WyxBreakpoint& b) { return b.address >= address; });
    if (at != breakpoints_.end() && at->address == address)
        return &*at;
    WyxBreakpoint& breakpoint = *breakpoints_.emplace(at);
    breakpoint.program = this;
    breakpoint.files.Assign(files);
    if (breakpoint.files.Empty() && !sourceFile.empty())
        breakpoint.files.Append(sourceFile);
    breakpoint.address = address;
    breakpoint.sourceLine = sourceLine;
    breakpoint.listingLine = listingLine;
    if (TargetAccess* target = store_.Session()) {
        if (const WyxCoreSlot* slot = store_.FirstSlotRunning(*this)) {
            // The word must be read before arming, because afterwards the core holds the break
            // word there.
            breakpoint.savedWord = target->ReadWyx(
                static_cast<uint16_t>(address), static_cast<uint16_t>(slot->Core() | WyxBreakpointStore::CoreMemory));
            store_.ArmNewBreakpoint(breakpoint);
        }
    }
    store_.ShowMarkers(breakpoint, true);
    return &breakpoint;
}

bool WyxProgram::RemoveBreakpoint(const WyxBreakpoint* breakpoint) {
    // Compares pointers without dereferencing the argument, so null or another program's
    // breakpoint just gives false.
    auto at = std::find_if(breakpoints_.begin(), breakpoints_.end(),
                           [breakpoint](const WyxBreakpoint& b) { return &b == breakpoint; });
    if (at == breakpoints_.end())
        return false;
    // Must precede the erase, since the saved word lives in the list node.
    store_.RestoreBreakpointWord(*at);
    store_.ShowMarkers(*at, false);
    breakpoints_.erase(at);
    return true;
}

WyxBreakpoint* WyxProgram::FindBreakpoint(int32_t address) {
    for (WyxBreakpoint& breakpoint : breakpoints_) {
        if (breakpoint.address == address)
            return &breakpoint;
    }
    return nullptr;
}

const WyxBreakpoint* WyxProgram::FindBreakpoint(int32_t address) const {
    return const_cast<WyxProgram*>(this)->FindBreakpoint(address);
}

void WyxProgram::DeleteAllBreakpoints() {
    for (const WyxBreakpoint& breakpoint : breakpoints_)
        store_.ShowMarkers(breakpoint, false);
    breakpoints_.clear();
}

void WyxProgram::ClearKeepMarks() {
    for (WyxBreakpoint& breakpoint : breakpoints_)
        breakpoint.keep = false;
}

// Removes markers and nodes but writes no saved word back to a core.
int WyxProgram::DeleteUnkeptBreakpoints() {
    int count = 0;
    for (auto at = breakpoints_.begin(); at != breakpoints_.end();) {
        if (at->keep) {
            ++at;
            continue;
        }
        store_.ShowMarkers(*at, false);
        at = breakpoints_.erase(at);
        ++count;
    }
    return count;
}

} // namespace qor::wyx
