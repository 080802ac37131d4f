// A source position resolved to code: where the debugger puts a breakpoint or reads a hovered
// line, and the places one source line produced code in (a line of an included file or of a
// macro can stand in several modules).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

namespace LocationOption {
inline constexpr uint8_t TakeFirst = 0x02;         // several fit: take the first
inline constexpr uint8_t LetUserChoose = 0x04;     // several fit: the user picks one
inline constexpr uint8_t PreferSelectedWyx = 0x08; // prefer the program of the selected Wyx core
} // namespace LocationOption

// One place of code.
struct CodeLocation {
    uint32_t address = 0;
    bool isWyx = false;
    std::string moduleName;          // the Wyx program; empty for the Kyv program
    std::vector<std::string> scopes; // program names of the location's scope list
};

// The places one source line produced code in, in order of discovery.
class SourceLocationList {
public:
    void Append(uint32_t address, bool isWyx, const std::string& moduleName, const std::vector<std::string>& scopes) {
        locations_.push_back({address, isWyx, moduleName, scopes});
    }
    void Clear() { locations_.clear(); }
    size_t Count() const { return locations_.size(); }
    const CodeLocation& operator[](size_t index) const { return locations_[index]; }

private:
    std::vector<CodeLocation> locations_;
};

// A breakpoint or hover position: which line was asked for and the code it resolved to.
struct BreakpointLocation {
    int32_t address = -1; // code address, or line-table position; -1 while unresolved
    bool isWyx = false;
    std::string moduleName;
    std::vector<std::string> scopes;
    uint8_t options = 0;      // LocationOption bits, set by the caller before resolving
    bool projectMode = false; // resolved through the project's debug information
    bool isListing = false;   // the position comes from a listing view
    int32_t line = -1;        // the editor's line, -1 when unknown
    int32_t lineIndex = -1;   // global line index of the symbol directory, or a listing's address
    std::string fileName;

    void Set(int32_t newAddress, bool wyx, const std::string& module, const std::vector<std::string>& scopeNames) {
        address = newAddress;
        isWyx = wyx;
        moduleName = module;
        scopes = scopeNames;
    }
};

// The debugger views' name of the same record: any source or listing position resolved to code.
using SourceLocation = BreakpointLocation;

} // namespace qor
