// The symbols of the trace run time that the IDE takes from the map file of the last link:
// the data page, the entries of the C trace calls, the FIFO and the run time's code range.
// Symbols the map lacks read as MissingTraceSymbol.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

inline constexpr uint32_t MissingTraceSymbol = 0xEE00E0E0;

struct TraceSymbolRecord {
    uint32_t dataPage = MissingTraceSymbol; // "__dp0h"
    uint32_t entryC = MissingTraceSymbol;
    uint32_t entryS = MissingTraceSymbol;
    uint32_t entryAS = MissingTraceSymbol;
    uint32_t entryA = MissingTraceSymbol;
    uint32_t entryK = MissingTraceSymbol;
    uint32_t fifo = MissingTraceSymbol;
    uint32_t start = MissingTraceSymbol;
    uint32_t end = MissingTraceSymbol;

    // Whether the address is one of the run time's call entries.
    bool IsEntry(uint32_t address) const;
};

// Reads the map text line by line: the line beginning with "__dp0h" gives its value in hex from
// column 11; every other symbol the five hex digits at columns 3 to 7 of the line naming it.
TraceSymbolRecord ReadTraceSymbols(std::string_view mapText);

// The map file beside an image: its folder and base name with ".mp".
std::string TraceMapPath(const std::string& imagePath);

} // namespace qor
