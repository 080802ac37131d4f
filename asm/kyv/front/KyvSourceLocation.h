// Where a statement of a Kyv run comes from: its line in the expanded source, to which the
// listing attaches the statement's messages and whose file line a report names, and the file
// that line belongs to, as an index into the reporter's table of file names (a line names its
// file only where the file changes). A statement reports at its own location, which it keeps
// for a report made later, when another line is being read.
#pragma once
#include <cstdint>

namespace qor {

struct KyvSourceLocation {
    // -1 before any line.
    int32_t lineIndex = -1;
    // -1: the file the run is reading.
    int32_t fileIndex = -1;
};

} // namespace qor
