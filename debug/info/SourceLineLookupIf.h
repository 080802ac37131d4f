// The debug information's answers the listing queries build on: where a source line produced
// code, and which source line a code address belongs to. The build pane's debugger state
// (CBuild) answers them from the debug information; tests use a table.
#pragma once
#include "buildsys/SourceLocationList.h"

#include <cstdint>
#include <string>

namespace qor {

class SourceLineLookupIf {
public:
    virtual ~SourceLineLookupIf() = default;
    // Appends the code locations of the source line (each an address and, for a Wyx program,
    // its name); nothing when the line has no code.
    virtual void ResolveSourceLine(const std::string& file, int32_t line, SourceLocationList& locations) = 0;
    // The source file of a code address of the Kyv program (empty module name) or a Wyx
    // program, its line in sourceLine; empty when the address has no source. addressTable
    // also looks at the code lines that have no listing line of their own.
    virtual std::string SourceFileOfAddress(int32_t address, int32_t& sourceLine, bool addressTable,
                                            const std::string& moduleName) = 0;
};

// The user's choice among several code locations of one source line (the select dialog).
class LocationChooserIf {
public:
    virtual ~LocationChooserIf() = default;
    // False when the user cancels; else chosen is the index of the location taken.
    virtual bool ChooseLocation(const SourceLocationList& locations, size_t& chosen) = 0;
};

} // namespace qor
