// The reader of the line tables that the post-link step appends to the debug file behind its
// KYVLIST record. It lives with the listing queries above the loader and registers itself with
// CBuild; while none is registered the loader stops at the KYVLIST record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qor {

class LineDatabase;

class ListingTableReaderIf {
public:
    virtual ~ListingTableReaderIf() = default;
    // Reads the tables that start at lines[first] into the database. count, lastAddress and
    // lastLine are the KYVLIST record's numbers; false when the tables do not match them.
    virtual bool ReadLineTables(const std::vector<std::string_view>& lines, size_t first, uint32_t count,
                                uint32_t lastAddress, uint32_t lastLine, LineDatabase& database) = 0;
};

} // namespace qor
