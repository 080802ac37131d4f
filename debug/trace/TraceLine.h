// One queued trace record: the statement it belongs to, when its first byte arrived, and its
// value or text. The capture queues lines; the trace lists drain them.
#pragma once
#include <cstdint>
#include <string>

namespace qor {

// The time of a record read from the FIFO after a stop rather than received while running.
inline constexpr int64_t TraceTimeFromFifo = -1;

struct TraceLine {
    int32_t statement = -1;           // -1: a plain text line without statement
    int64_t time = TraceTimeFromFifo; // milliseconds of run time
    uint32_t value = 0;
    bool isText = false;
    std::string text;
};

} // namespace qor
