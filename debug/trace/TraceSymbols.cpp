// Reading the trace run time's symbols from the map text; see TraceSymbols.h.
#include "debug/trace/TraceSymbols.h"

#include "common/Numbers.h"
#include "common/Paths.h"

#include <array>
#include <utility>

namespace qor {

namespace {

// Scans the text of a linker map and picks out hex fields at fixed columns. ReadTraceSymbols cuts
// the text into lines, matches each against the data-page prefix or a table of symbol names, and
// lets HexField turn the columns into a number, stored through the table's pointer. A symbol that
// is not found keeps the missing value, which IsEntry skips when it compares addresses.
uint32_t HexField(std::string_view line, size_t from, size_t maxDigits) {
    if (line.size() <= from)
        return MissingTraceSymbol;
    uint32_t value = 0;
    size_t digits = 0;
    for (size_t i = from; i < line.size() && digits < maxDigits; ++i, ++digits) {
        const int digit = HexDigitValue(line[i]);
        // Stops at the first character that is no hex digit, so a short field still counts: "1A4 "
        // gives 0x1A4.
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return digits == 0 ? MissingTraceSymbol : value;
}

} // namespace

bool TraceSymbolRecord::IsEntry(uint32_t address) const {
    for (uint32_t entry : {entryC, entryS, entryAS, entryA, entryK})
        if (entry != MissingTraceSymbol && entry == address)
            return true;
    return false;
}

TraceSymbolRecord ReadTraceSymbols(std::string_view mapText) {
    TraceSymbolRecord record;
    // Longer names first, so that a line naming "___trace_entryAS" does not count for
    // "___trace_entryA".
    const std::array<std::pair<std::string_view, uint32_t*>, 8> names = {{
        {"___trace_entryC$R7R2$R1R3", &record.entryC},
        {"___trace_entryAS$R7R5R4$R0R1R2R3R4R5R6", &record.entryAS},
        {"___trace_entryS$R7R5R4$R0R1R2R3R4R5R6", &record.entryS},
        {"___trace_entryA", &record.entryA},
        {"___trace_entryK", &record.entryK},
        {"___trace_fifo", &record.fifo},
        {"___trace_start", &record.start},
        {"___trace_end", &record.end},
    }};
    while (!mapText.empty()) {
        const size_t end = mapText.find('\n');
        std::string_view line = mapText.substr(0, end);
        // With no newline left, end is npos and end + 1 would wrap to 0; nothing would be removed
        // and the loop would not end.
        mapText.remove_prefix(end == std::string_view::npos ? mapText.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with("__dp0h")) {
            record.dataPage = HexField(line, 11, 8);
            continue;
        }
        for (const auto& [name, value] : names) {
            const size_t at = line.find(name);
            if (at == std::string_view::npos)
                continue;
            // A longer name must not count for a shorter one that it begins with.
            const size_t after = at + name.size();
            if (name == "___trace_entryA" && after < line.size() && line[after] == 'S')
                continue;
            *value = HexField(line, 3, 5);
            // One line fills at most one field; a later line naming the same symbol replaces the
            // value read earlier.
            break;
        }
    }
    return record;
}

std::string TraceMapPath(const std::string& imagePath) {
    return PathWithoutExtension(imagePath) + ".mp";
}

} // namespace qor
