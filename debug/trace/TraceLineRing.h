// The records behind the rows of the trace lists: a ring of 10000 records reused in order, so
// that a record is overwritten only 10000 rows later and a list never holds more rows than the
// ring has records. A list keeps its rows as record numbers; its cells are formatted only when
// the window asks for them.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qor {

struct TraceRecord {
    int32_t statement = -1;
    int64_t time = 0;
    std::string text;
    std::string values;
    std::string format;
};

class TraceLineRing {
public:
    static constexpr uint32_t Size = 10000;

    TraceLineRing() : records_(Size) {}

    // The record of a new row, emptied; it takes the statement and the time.
    uint32_t NewRecord(int32_t statement, int64_t time);
    TraceRecord& operator[](uint32_t index) { return records_[index]; }
    const TraceRecord& operator[](uint32_t index) const { return records_[index]; }

private:
    std::vector<TraceRecord> records_;
    uint32_t next_ = 0;
};

// The rows of one trace list (the build pane's or the output pane's), oldest first.
class TraceListModel {
public:
    // The list keeps at most this many rows; the oldest goes first.
    static constexpr size_t MaxRows = 9999;
    // More new rows than this in one drain stop it.
    static constexpr int MaxNewRowsPerTick = 500;

    int RowCount() const { return static_cast<int>(rows_.size()); }
    uint32_t RecordOf(int row) const { return rows_[static_cast<size_t>(row)]; }
    void DeleteFirstRow() { rows_.pop_front(); }
    void AppendRow(uint32_t record) { rows_.push_back(record); }
    void Clear() { rows_.clear(); }

private:
    std::deque<uint32_t> rows_;
};

} // namespace qor
