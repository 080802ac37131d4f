/*
 * Keeps breakpoints in a linked list sorted by address, with no two at the same real address. New
 * entries pass through Insert, which picks the position and refuses duplicates; the listing and
 * source variants then add where the breakpoint came from. Because the list is node-based, the
 * pointers handed out stay valid while other entries come and go, until their own entry is erased.
 * Unmark and DeleteUnmarked work as a pair around a validation pass: the first clears the keep
 * marks, the caller sets them again on what it still finds, and the second drops the rest.
 */
#include "debug/target/TargetBreakpointList.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

TargetBreakpoint* TargetBreakpointList::Insert(int32_t address) {
    // The first entry at or above the address marks the position: with 0x100 and 0x200 in the
    // list, 0x180 goes in before 0x200. If there is none, the new one is appended. None is -1, so
    // breakpoints without an address gather at the front.
    auto at = std::find_if(list_.begin(), list_.end(), [&](const TargetBreakpoint& b) { return b.address >= address; });
    // Breakpoints without an address share the one "none" position, so they are never merged.
    if (at != list_.end() && at->address == address && address != TargetBreakpoint::None)
        return nullptr;
    TargetBreakpoint breakpoint;
    breakpoint.address = address;
    return &*list_.insert(at, breakpoint);
}

TargetBreakpoint* TargetBreakpointList::AddListing(int32_t address, int32_t listingLine) {
    TargetBreakpoint* breakpoint = Insert(address);
    // Null means the address is taken; the breakpoint already there keeps its listing line.
    if (breakpoint)
        breakpoint->listingLine = listingLine;
    return breakpoint;
}

TargetBreakpoint* TargetBreakpointList::AddSource(int32_t address, std::string_view file, int32_t sourceLine) {
    TargetBreakpoint* breakpoint = Insert(address);
    if (breakpoint) {
        breakpoint->sourceFile = file;
        breakpoint->sourceLine = sourceLine;
    }
    return breakpoint;
}

// Asking for None gives the first breakpoint without an address, if there is one.
TargetBreakpoint* TargetBreakpointList::Find(int32_t address) {
    auto at = std::find_if(list_.begin(), list_.end(), [&](const TargetBreakpoint& b) { return b.address == address; });
    return at == list_.end() ? nullptr : &*at;
}

int TargetBreakpointList::Count(std::optional<std::string_view> file) const {
    return static_cast<int>(std::count_if(list_.begin(), list_.end(), [&](const TargetBreakpoint& b) {
        return b.address != TargetBreakpoint::None && (!file || StrCompareNoCase(b.sourceFile, *file) == 0);
    }));
}

int TargetBreakpointList::Unmark(std::optional<std::string_view> file) {
    int count = 0;
    for (TargetBreakpoint& b : list_) {
        if (!file || StrCompareNoCase(b.sourceFile, *file) == 0) {
            b.keep = false;
            ++count;
        }
    }
    return count;
}

int TargetBreakpointList::DeleteUnmarked(std::optional<std::string_view> file) {
    int count = 0;
    for (auto it = list_.begin(); it != list_.end();) {
        if (!it->keep && (!file || it->sourceFile == *file)) {
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
            // steps forward only past kept entries.
            it = list_.erase(it);
            ++count;
        } else {
            ++it;
        }
    }
    return count;
}

// Compares the pointer with the entries' own addresses and never reads through it, so two
// breakpoints with equal contents are still told apart.
bool TargetBreakpointList::Contains(const TargetBreakpoint* breakpoint) const {
    return std::any_of(list_.begin(), list_.end(), [&](const TargetBreakpoint& b) { return &b == breakpoint; });
}

bool TargetBreakpointList::Erase(const TargetBreakpoint* breakpoint) {
    auto at = std::find_if(list_.begin(), list_.end(), [&](const TargetBreakpoint& b) { return &b == breakpoint; });
    if (at == list_.end())
        return false;
    list_.erase(at);
    return true;
}

} // namespace qor
