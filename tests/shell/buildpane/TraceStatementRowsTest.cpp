// The trace statement rows behind the Trace tab's filter menu and the trace commands.
#include "shell/buildpane/TraceStatementRows.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(TraceInstrumentStatementRows, RowsAndGroupsByFile) {
    TraceStatementTable table;
    table.Add("a.c", 4, "x", "I", "x=%d", 0x10, -1);
    table.Add("a.c", 9, "y", "I", "~y=%d", 0x20, -1);
    table.Add("b.c", 0, "$", "$", "text", 0x30, -1);
    table.RebuildIdHash();
    const std::vector<TraceStatementRow> rows = TraceStatementRows(table);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "a.c(5): x=%d");
    EXPECT_TRUE(rows[0].enabled);
    EXPECT_EQ(rows[1].name, "a.c(10): y=%d");
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_EQ(rows[2].group, "b.c");
    EXPECT_EQ(TraceStatementGroupOf(table, 1), 0);
    EXPECT_EQ(TraceStatementGroupOf(table, 2), 2);
    EXPECT_EQ(TraceStatementGroupOf(table, 3), -1);
}

} // namespace
} // namespace qor
