// The Kyv breakpoints of a debug session, in ascending address order, as plain data: where each
// one is, what it replaced in the target and where it came from. Arming and removing them in the
// target is TargetAccess's job; this list only keeps them, so the project file's breakpoints can
// fill it before any target is linked.
#pragma once
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>

namespace qor {

struct TargetBreakpoint {
    static constexpr int32_t None = -1;
    // The instruction word that stops the Kyv core and hands it to the monitor.
    static constexpr uint16_t TrapWord = 0xE710;

    int32_t address = None;
    int32_t listingLine = None;
    // The word the trap replaced; None while not armed, and also when the address already held
    // the trap word (then nothing may be written back).
    int32_t savedWord = None;
    std::string sourceFile;
    int32_t sourceLine = None;
    // Added but not yet written to the target.
    bool pending = true;
    // Set by breakpoint validation for the breakpoints it still finds in the sources.
    bool keep = true;
    // Hardware slot (1 to 3) taken in cache mode; 0 none.
    int slot = 0;
};

class TargetBreakpointList {
public:
    using List = std::list<TargetBreakpoint>;

    // A new breakpoint in address order; null when one exists at that address.
    TargetBreakpoint* Insert(int32_t address);
    TargetBreakpoint* AddListing(int32_t address, int32_t listingLine);
    TargetBreakpoint* AddSource(int32_t address, std::string_view file, int32_t sourceLine);
    TargetBreakpoint* Find(int32_t address);

    // Breakpoints with an address, of `file` (letter case ignored) or of all files.
    int Count(std::optional<std::string_view> file) const;
    // Clears the keep mark of the breakpoints of `file` (letter case ignored) or of all; the count.
    int Unmark(std::optional<std::string_view> file);
    // Deletes the breakpoints of `file` (compared exactly) or of all files whose keep mark is
    // clear; the count deleted.
    int DeleteUnmarked(std::optional<std::string_view> file);

    bool Contains(const TargetBreakpoint* breakpoint) const;
    // Unlinks the breakpoint; false when it is not in the list.
    bool Erase(const TargetBreakpoint* breakpoint);
    void Clear() { list_.clear(); }

    List& Items() { return list_; }
    const List& Items() const { return list_; }

private:
    List list_;
};

} // namespace qor
