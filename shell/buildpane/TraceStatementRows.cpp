// The trace statement rows of the trace commands; see TraceStatementRows.h.
#include "shell/buildpane/TraceStatementRows.h"

#include <string>

namespace qor {

std::vector<TraceStatementRow> TraceStatementRows(const TraceStatementTable& table) {
    std::vector<TraceStatementRow> rows;
    for (int32_t i = 0; i < table.Count(); ++i) {
        const TraceStatement& statement = table[i];
        TraceStatementRow row;
        row.name = std::string(statement.file) + "(" + std::to_string(statement.line + 1) +
                   "): " + std::string(statement.format);
        row.enabled = statement.enabled != 0;
        row.group = std::string(statement.file);
        rows.push_back(std::move(row));
    }
    return rows;
}

int TraceStatementGroupOf(const TraceStatementTable& table, int index) {
    if (index < 0 || index >= table.Count())
        return -1;
    // Walks back while the file stays the same: with files a, a, b, b, index 3 gives 2.
    // FilterItems adds this same number to the group command ids.
    int first = index;
    while (first > 0 && table[first - 1].file == table[index].file)
        --first;
    return first;
}

} // namespace qor
