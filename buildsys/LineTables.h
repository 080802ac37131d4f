// The line tables behind the debug file's own records: for every code word of the linked
// listing, its (address, listing line) pair, once for the Kyv program and once for each
// embedded Wyx program. The post-link step records the pairs while it writes the listing and
// appends them to the debug file; the debug-file loader reads them back into the main frame's
// LineDatabase.
//
// On disk: "KYVLIST count lastAddress lastLine" (hex), then body lines of delta pairs in the
// compact code, each ended once it reaches 128 characters, then an empty line; then for each
// Wyx program "WYX name count lastAddress lastLine", its body and an empty line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class LineDatabase;

struct ListingLinePair {
    int32_t address = 0;
    int32_t line = 0;
};

struct WyxListingTable {
    std::string name;
    std::vector<ListingLinePair> pairs;
};

// What the post-link step records while it writes the linked listing, in listing order.
class ListingTables {
public:
    // The Wyx slots of a program: more embedded programs than this are not recorded.
    static constexpr size_t MaxWyxPrograms = 64;

    void AddKyv(int32_t address, int32_t line) { kyv_.push_back({address, line}); }
    // The table of the named program, a new one appended when there is none yet; null for an
    // empty name and when all slots are taken (the caller reports it: its lines then have no
    // table). The table stays in place while further programs are added.
    WyxListingTable* WyxProgram(std::string_view name);

    const std::vector<ListingLinePair>& Kyv() const { return kyv_; }
    const std::vector<WyxListingTable>& Wyx() const { return wyx_; }

private:
    std::vector<ListingLinePair> kyv_;
    std::vector<WyxListingTable> wyx_;
};

// A body line is ended as soon as it holds this many characters or more.
inline constexpr size_t LineTableBodyWidth = 128;

// The tables as text lines joined by "\r\n", the last line ended too.
std::string FormatLineTables(const ListingTables& tables);

// Appends the tables to the debug file. The file is replaced as a whole, so that a failed
// write leaves it as it was; false (error says why) when it cannot be read or written.
bool AppendLineTables(const std::string& debugFilePath, const ListingTables& tables, std::string& error);

// Reads the tables that start at lines[first] (the line after the KYVLIST record) into the
// database. expectedCount, expectedLastAddress and expectedLastLine are the KYVLIST record's
// numbers. False when a table's pair count or last pair differs from its header, or a body
// line holds something that is no pair code; error then says which table and how. Pairs read
// up to that point stay in the database. Lines may end in CR.
bool ReadLineTables(const std::vector<std::string_view>& lines, size_t first, uint32_t expectedCount,
                    uint32_t expectedLastAddress, uint32_t expectedLastLine, LineDatabase& database,
                    std::string& error);

} // namespace qor
