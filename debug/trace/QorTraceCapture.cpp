// Record reassembly: the bytes of the trace driver's records arrive one by one (over the link
// while the core runs, from the FIFO after a stop) and become queued lines. A record starts with
// its statement byte; value records carry their value least significant byte first, text records
// a length byte and the text.
#include "debug/trace/QorTrace.h"

#include "debug/trace/TracePanesIf.h"

namespace qor {

namespace {

constexpr uint8_t ShortFormBit = 0x40;

// The record length of a value statement, statement byte included.
size_t RecordLength(const TraceStatement& statement) {
    if (statement.byteCount >= 0)
        return static_cast<size_t>(statement.byteCount & 0x7F) + 1;
    if (statement.type == "nil" || statement.variable == "nil")
        return 1;
    if (statement.type.empty())
        return 3;
    switch (statement.type.back()) {
    case 'L':
    case 'l':
        return 5;
    case 'X':
        return 4;
    default:
        return 3;
    }
}

uint32_t LittleEndianValue(const std::vector<uint8_t>& record, size_t length) {
    uint32_t value = 0;
    for (size_t i = length; i-- > 1;)
        value = (value << 8) | record[i];
    return value;
}

} // namespace

void QorTrace::ClearCapture() {
    record_.clear();
    queue_.clear();
}

void QorTrace::Queue(TraceLine line, bool shortForm) {
    const TraceStatement* statement = statements_.Find(line.statement);
    if (!statement || !statement->enabled)
        return;
    if (shortForm ? watchPane_.hold : buildPane_.hold)
        return;
    if (shortForm ? queue_.size() >= ShortFormQueueLimit : queue_.size() > LongFormQueueLimit) {
        ++refused_;
        return;
    }
    queue_.push_back(std::move(line));
    if (queue_.size() == 1)
        panes_.StartDrainTimer();
}

void QorTrace::PutByte(uint8_t byte, int64_t time) {
    if (record_.empty())
        recordTime_ = time;
    record_.push_back(byte);

    const uint8_t first = record_.front();
    const bool shortForm = !program_.cProject && (first & ShortFormBit);
    const int32_t number = shortForm ? (first & 0x3F) : (first & 0x7F);
    const TraceStatement* statement = statements_.Find(number);
    if (!statement) {
        record_.clear();
        return;
    }

    TraceLine line;
    line.statement = number;
    line.time = recordTime_;
    if (shortForm) {
        const size_t length = static_cast<size_t>(statement->byteCount & 0x7F) + 1;
        if (record_.size() < length)
            return;
        line.value = LittleEndianValue(record_, length);
    } else if (statement->variable == "$") {
        if (record_.size() < 2 || record_.size() < size_t{record_[1]} + 2)
            return;
        line.isText = true;
        line.text.assign(record_.begin() + 2, record_.end());
    } else {
        const size_t length = RecordLength(*statement);
        if (record_.size() < length)
            return;
        line.value = LittleEndianValue(record_, length);
    }
    record_.clear();
    Queue(std::move(line), shortForm);
}

} // namespace qor
