// A map as kyvbind lays it out, for tests that need a few areas: one area block per row, then
// the definition lines.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qor::test {

struct MapRow {
    const char* area;
    uint32_t start;
    uint32_t size;
};

inline std::string MapText(const std::vector<MapRow>& rows, const std::string& definitions = "") {
    std::string text = "Note: Addresses and sizes for Kyv are in words\r\n";
    for (const MapRow& row : rows) {
        char line[128];
        std::snprintf(line, sizeof line, "%16s   %5X   %4X   %7u words (CON,REL,RAM)\r\n", row.area, row.start,
                      row.size, row.size);
        text += "\r\nArea               Addr   Size   Decimal Units (Attributes)\r\n"
                "----------------   ----   ----   ------- ----- ------------\r\n";
        text += line;
    }
    return text + "\r\nUser Global Definitions\r\n" + definitions;
}

} // namespace qor::test
