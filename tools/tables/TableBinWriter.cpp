// The table's binary file; see TableBinWriter.h.
#include "tools/tables/TableBinWriter.h"

#include "common/SequentialFiles.h"

namespace qor {

// Serialises the samples into a byte string in memory, then hands the whole string over to replace
// the target file. Deltas, when present, must be as many as the values, because one index reads
// both.
std::string TableBinBytes(const TableData& data, const TableFormat& format) {
    std::string bytes;
    auto put = [&bytes, &format](int64_t value) {
        // The unsigned cast keeps the two's complement pattern: -2 in two bytes becomes FE FF.
        const auto bits = static_cast<uint64_t>(value);
        for (int i = 0; i < format.binBytes; ++i)
            bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    };
    for (size_t i = 0; i < data.values.size(); ++i) {
        put(data.values[i]);
        if (!data.deltas.empty())
            put(data.deltas[i]);
    }
    return bytes;
}

bool WriteTableBin(const std::string& path, const TableData& data, const TableFormat& format, std::string& message) {
    if (ReplaceFileContents(path, TableBinBytes(data, format)))
        return true;
    message = path + ": cannot create file";
    return false;
}

} // namespace qor
