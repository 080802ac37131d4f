/*
 * Keeps breakpoints in ascending address order; both add methods go through Insert, which refuses
 * a second entry at a real address. A set is refreshed by mark and sweep: Unmark clears the keep
 * flags, and entries whose flag is set again before DeleteUnmarked survive it. Removal here
 * changes only the list and writes nothing to the target.
 */
#include "debug/target/KyvBreakpointList.h"

#include "common/TextHelpers.h"

#include <algorithm>

namespace qor {

KyvBreakpoint* KyvBreakpointList::Insert(int32_t address) {
    // The first entry at or above the address is both the possible duplicate and the insertion
    // point: with 0x100 and 0x300 listed, 0x200 goes before 0x300, while 0x300 again returns null.
    auto at = std::find_if(list_.begin(), list_.end(), [&](const KyvBreakpoint& b) { return b.address >= address; });
    // Breakpoints without an address share the one "none" position, so they are never merged.
    if (at != list_.end() && at->address == address && address != KyvBreakpoint::None)
        return nullptr;
    KyvBreakpoint breakpoint;
    breakpoint.address = address;
    return &*list_.insert(at, breakpoint);
}

KyvBreakpoint* KyvBreakpointList::AddListing(int32_t address, int32_t listingLine) {
    KyvBreakpoint* breakpoint = Insert(address);
    if (breakpoint)
        breakpoint->listingLine = listingLine;
    return breakpoint;
}

KyvBreakpoint* KyvBreakpointList::AddSource(int32_t address, std::string_view file, int32_t sourceLine) {
    KyvBreakpoint* breakpoint = Insert(address);
    if (breakpoint) {
        breakpoint->sourceFile = file;
        breakpoint->sourceLine = sourceLine;
    }
    return breakpoint;
}

KyvBreakpoint* KyvBreakpointList::Find(int32_t address) {
    auto at = std::find_if(list_.begin(), list_.end(), [&](const KyvBreakpoint& b) { return b.address == address; });
    return at == list_.end() ? nullptr : &*at;
}

// Entries without an address are left out, even when their file matches.
int KyvBreakpointList::Count(std::optional<std::string_view> file) const {
    return static_cast<int>(std::count_if(list_.begin(), list_.end(), [&](const KyvBreakpoint& b) {
        return b.address != KyvBreakpoint::None && (!file || StrCompareNoCase(b.sourceFile, *file) == 0);
    }));
}

int KyvBreakpointList::Unmark(std::optional<std::string_view> file) {
    int count = 0;
    for (KyvBreakpoint& b : list_) {
        if (!file || StrCompareNoCase(b.sourceFile, *file) == 0) {
            b.keep = false;
            ++count;
        }
    }
    return count;
}

int KyvBreakpointList::DeleteUnmarked(std::optional<std::string_view> file) {
    int count = 0;
    // erase returns the entry after the removed one, so the iterator advances only when nothing
    // was erased.
    for (auto it = list_.begin(); it != list_.end();) {
        if (!it->keep && (!file || it->sourceFile == *file)) {
            it = list_.erase(it);
            ++count;
        } else {
            ++it;
        }
    }
    return count;
}

// Compares identity, not contents: null or a pointer to an equal copy gives false.
bool KyvBreakpointList::Contains(const KyvBreakpoint* breakpoint) const {
    return std::any_of(list_.begin(), list_.end(), [&](const KyvBreakpoint& b) { return &b == breakpoint; });
}

bool KyvBreakpointList::Erase(const KyvBreakpoint* breakpoint) {
    auto at = std::find_if(list_.begin(), list_.end(), [&](const KyvBreakpoint& b) { return &b == breakpoint; });
    if (at == list_.end())
        return false;
    list_.erase(at);
    return true;
}

} // namespace qor
