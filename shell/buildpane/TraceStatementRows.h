// The trace statement table as the shell's trace commands see it: one row per statement, named
// by its source position and format text, grouped by source file (statements of one file stand
// together in the table, since the build numbers them file by file).
#pragma once
#include "debug/trace/TraceStatementTable.h"
#include "shell/buildpane/TraceFilterMenu.h"

#include <vector>

namespace qor {

// "main.c(12): x=%d" rows with their enabled flags; the group is the file.
std::vector<TraceStatementRow> TraceStatementRows(const TraceStatementTable& table);
// The number of the first statement of the index's group (its run of statements of one file);
// -1 outside the table.
int TraceStatementGroupOf(const TraceStatementTable& table, int index);

} // namespace qor
