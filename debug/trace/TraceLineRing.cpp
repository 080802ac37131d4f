// The ring of trace records; see TraceLineRing.h.
#include "debug/trace/TraceLineRing.h"

namespace qor {

uint32_t TraceLineRing::NewRecord(int32_t statement, int64_t time) {
    const uint32_t index = next_;
    next_ = (next_ + 1) % Size;
    TraceRecord& record = records_[index];
    record.statement = statement;
    record.time = time;
    record.text.clear();
    record.values.clear();
    record.format.clear();
    return index;
}

} // namespace qor
