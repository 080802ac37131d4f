// The line array of a Wyx run: the preprocessor lays the source out into it, each line with its
// marker, the passes read it line by line, and the reporters and the macro language attach
// their items to the line being processed.
#pragma once
#include "asm/wyx/front/WyxSourceLocation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct WyxLineArray {
    std::vector<std::string> lines;
    // The line being processed (-1 before the first).
    int32_t index = -1;
    // The Wyx file that line comes from, and the program's main source file.
    std::string currentFile;
    std::string sourceFile;

    // Where the line being processed is, as a report names it.
    WyxSourceLocation Here() const { return {index, currentFile}; }
};

} // namespace qor
