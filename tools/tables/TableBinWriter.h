// The table as a binary file: each sample's value in the format's 2, 3 or 4 bytes, little-endian,
// followed by its delta's bytes with value/delta pairs.
#pragma once
#include "tools/tables/TableSamples.h"

#include <string>

namespace qor {

std::string TableBinBytes(const TableData& data, const TableFormat& format);

// Writes the bytes through a temporary file, so a failure leaves an old file as it was. False
// with the message the dialog shows (the path and ": cannot create file").
bool WriteTableBin(const std::string& path, const TableData& data, const TableFormat& format, std::string& message);

} // namespace qor
