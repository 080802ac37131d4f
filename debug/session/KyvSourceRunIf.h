// What the source-level Kyv run control asks of the program's debug information, of the
// editor views and of the call stack. The build pane's adapters implement them over the line
// database, the listing queries and the map file; tests implement them with small tables.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qor {

// One code address as the line database knows it.
struct KyvLineEntry {
    int32_t listingLine = 0; // 0: none
    int32_t sourceLine = 0;  // 1-based; 0: none
    std::string file;        // the source file; empty when it has none or no name
};

class KyvProgramLinesIf {
public:
    virtual ~KyvProgramLinesIf() = default;
    virtual KyvLineEntry EntryAt(uint32_t address) = 0;
    // The source of a listing line, or of the nearest listing line with one; its 0-based line
    // in `line`. Empty when there is none.
    virtual std::string SourceNearListingLine(int32_t listingLine, int32_t& line) = 0;
    // The source of exactly this listing line's code; empty when it has none.
    virtual std::string SourceOfListingLine(int32_t listingLine, int32_t& line) = 0;
    // The next 0-based line after `line` that has code, with its first address; -1 when none.
    virtual int32_t NextCodeLine(const std::string& file, int32_t line, uint32_t& address) = 0;
    // The first code address of a source line (or of a listing line); none when it has no code.
    virtual std::optional<uint32_t> FirstAddressOfLine(const std::string& file, int32_t line, bool listing) = 0;
    // The map's symbols the run-time error handler is found by.
    virtual std::optional<uint32_t> SymbolAddress(const std::string& name) = 0;
    // The name of the code symbol whose range holds the address; empty when none.
    virtual std::string CodeSymbolAt(uint32_t address) = 0;
    // The address lies in the program's constant areas (where run-time messages live).
    virtual bool IsConstantAddress(uint32_t address) = 0;
};

// The editor as the source-level run control moves it.
class KyvSourceViewsIf {
public:
    virtual ~KyvSourceViewsIf() = default;
    // The active view shows the linked listing; false without an active view.
    virtual bool ActiveViewIsListing() const = 0;
    // The active view shows a source file.
    virtual bool ActiveViewIsSource() const = 0;
    // Switches the active source view to the linked listing at a listing line.
    virtual void SwitchToListing(int32_t listingLine) = 0;
    // Switches an active listing view back to its source.
    virtual void SwitchToSource() = 0;
    // Opens (or activates) the file and shows the 0-based line with the execution marker;
    // false when the file cannot be opened.
    virtual bool ShowExecutionLine(const std::string& file, int32_t line) = 0;
    // Refreshes the listing view's markers and centres the listing line.
    virtual void ShowListingLine(int32_t listingLine) = 0;
    // The call stack (with the flag) and the watches.
    virtual void RefreshDebugViews(bool withStack) = 0;
    // After a step: the bar's synthesis slot and Kyv position, the hover tip hidden.
    virtual void AfterStep() = 0;
    virtual void HideHoverTip() = 0;
    virtual void RefreshWyxCores() = 0;
    // Re-reads and redraws the debug bar.
    virtual void RefreshDebugBar() = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // SHIFT is held now (as a box closes).
    virtual bool ShiftHeld() const = 0;
};

// The call stack of the build pane, as run control uses it.
class KyvCallStackIf {
public:
    virtual ~KyvCallStackIf() = default;
    // Puts the top frame back when another one is selected.
    virtual void RestoreTopFrame() = 0;
    // The checks after a halt; they tell the user themselves.
    virtual void CheckStacks() = 0;
    // The frames of the halted core (unwound when needed).
    virtual size_t FrameCount() = 0;
    // The frames of the last unwinding, without asking the target (for the menus' rules).
    virtual size_t KnownFrameCount() const = 0;
    // The instruction address of a frame (its call site for the callers); none when unknown.
    virtual std::optional<uint32_t> FrameAddress(size_t frame) = 0;
};

} // namespace qor
