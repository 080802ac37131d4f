// The Kyv listing writer: the listing lines of a run, the directory module they are registered
// in, and the $NOLIST and $NOLIST MACRO switches of pass 2.
#pragma once
#include "asm/object/PackedLines.h"
#include "asm/object/ProgramSymbolDirectory.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class CAsm16;

class KyvListing {
public:
    explicit KyvListing(CAsm16& assembler) : assembler_(assembler) {}
    KyvListing(const KyvListing&) = delete;
    KyvListing& operator=(const KyvListing&) = delete;

    // Lists a statement line that pass 2 composed (at the code address, -1 for none) and then
    // the diagnostics of its source line, which are cleared.
    void ListLine(std::string_view text, int32_t address);
    // Opens a module of the program symbol directory for the listed lines of a file.
    void OpenModule(const std::string& fileName);
    // The module, $NOLIST and $NOLIST MACRO of a fresh run.
    void ResetState();
    // Drops the lines as well.
    void Clear();
    void Reserve(size_t lines) { lines_.SetCapacity(lines); }
    // The name of the listing that diagnostics refer to in compiler-output mode.
    std::string Name(std::string_view fileName) const;

    const PackedLines& Lines() const { return lines_; }
    // Lines listed so far: the listing line index of the next one.
    int32_t Count() const { return static_cast<int32_t>(lines_.Count()); }
    const ProgramModuleRef& Module() const { return module_; }
    void SetOff(bool off) { off_ = off; }
    void SetCompactMacros(bool compact) { compactMacros_ = compact; }

private:
    void Add(std::string_view text, int32_t tableLine, int32_t address);

    CAsm16& assembler_;
    PackedLines lines_;
    ProgramModuleRef module_;
    bool off_ = false;
    bool compactMacros_ = false;
    // The line being composed, kept so that its room is reused from line to line.
    std::string composed_;
};

} // namespace qor
