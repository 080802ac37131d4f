// Where a statement of a Wyx program comes from: its line in the line array, whose marker holds
// the file line and to which the listing attaches the statement's messages, and the Wyx file
// that line belongs to. A message is reported at the location of the statement that causes it.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

struct WyxSourceLocation {
    // -1 before anything is loaded.
    int32_t lineIndex = -1;
    std::string file;
};

} // namespace qor
