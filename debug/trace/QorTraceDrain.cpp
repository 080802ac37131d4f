// The trace lists' drain: every 100 ms the main frame's timer moves the queued lines into a
// list, at most 501 new rows at a time, so that a burst of trace output cannot freeze the
// window. A line whose text begins with '+' continues the last row instead of adding one.
#include "debug/trace/QorTrace.h"

#include "common/Paths.h"

namespace qor {

namespace {
std::string_view WithoutPlus(std::string_view text) {
    return text.substr(1);
}
} // namespace

// Each line stays at the front of the queue until its text is placed, so leaving the loop early
// keeps it for the next tick. The trim at the top of the loop runs before the continuation test,
// because that test needs the current row count.
bool QorTrace::OnTimer(TraceListModel& list) {
    int added = 0;
    while (!queue_.empty()) {
        TraceLine& line = queue_.front();
        while (list.RowCount() > static_cast<int>(TraceListModel::MaxRows))
            list.DeleteFirstRow();
        const TraceStatement* statement = statements_.Find(line.statement);
        const bool valueLine = !line.isText && statement && statement->variable != "$";
        // A value line carries its '+' in the statement's format, a text line in the received text
        // itself.
        const std::string_view lead = valueLine ? statement->format : std::string_view(line.text);
        // With no row to extend, a line that begins with '+' gets a row of its own and keeps the
        // sign.
        const bool continuation = !lead.empty() && lead.front() == '+' && list.RowCount() > 0;
        TraceEntryTexts texts;
        if (valueLine)
            texts = FormatTraceEntry(*statement, line.value, format_);
        else
            texts.text = line.text;
        if (continuation) {
            // Just the text grows; the row keeps the time, statement, values and format of the
            // line that opened it. "+ms" after a row "12" gives "12ms".
            TraceRecord& record = ring_[list.RecordOf(list.RowCount() - 1)];
            if (!texts.text.empty() && texts.text.front() == '+')
                record.text.append(WithoutPlus(texts.text));
            else
                record.text.append(texts.text);
        } else {
            // The test comes before the row is made and uses '>', hence one row more than the
            // constant. Continuations are not counted, so they still go through until a line needs
            // a new row.
            if (added > TraceListModel::MaxNewRowsPerTick)
                break;
            const uint32_t index = ring_.NewRecord(line.statement, line.time);
            TraceRecord& record = ring_[index];
            record.text = std::move(texts.text);
            record.values = std::move(texts.values);
            record.format = std::move(texts.format);
            list.AppendRow(index);
            ++added;
        }
        queue_.pop_front();
    }
    // Refused records are reported once, after the lines that did fit: with 12 refused and 5
    // already shown, the row says 7. If the tick has used up its rows, the difference stays and is
    // reported later.
    if (refused_ != refusedShown_ && added <= TraceListModel::MaxNewRowsPerTick) {
        while (list.RowCount() > static_cast<int>(TraceListModel::MaxRows))
            list.DeleteFirstRow();
        const uint32_t index = ring_.NewRecord(-1, TraceTimeFromFifo - 1);
        ring_[index].text = "Trace: " + std::to_string(refused_ - refusedShown_) +
                            " records dropped because too many lines were waiting";
        refusedShown_ = refused_;
        list.AppendRow(index);
        ++added;
    }
    return added > 0;
}

// A partly received record stays in record_, so its remaining bytes still complete it. Refusals
// not yet shown are kept as well.
void QorTrace::ClearList(TraceListModel& list) {
    list.Clear();
    queue_.clear();
}

std::string QorTrace::GetDispInfo(const TraceListModel& list, int row, int column) const {
    if (row < 0 || row >= list.RowCount())
        return {};
    const TraceRecord& record = ring_[list.RecordOf(row)];
    const TraceStatement* statement = statements_.Find(record.statement);
    switch (column) {
    case 0:
        return statement ? std::string(statement->file) + "(" + std::to_string(statement->line + 1) + ")"
                         : "<no location>";
    case 1:
        return FormatTraceTime(record.time);
    case 2:
        return statement && statement->variable != "nil" ? std::string(statement->variable) : "<nil>";
    case 3:
        return record.text;
    case 4:
        return record.values;
    case 5:
        return record.format;
    default:
        return {};
    }
}

// The outputs are written only on success, so a caller must not use them after false.
bool QorTrace::RowSource(const TraceListModel& list, int row, std::string& path, int32_t& line) const {
    if (row < 0 || row >= list.RowCount())
        return false;
    const TraceStatement* statement = statements_.Find(ring_[list.RecordOf(row)].statement);
    if (!statement)
        return false;
    path = PathMakeAbsolute(program_.projectFolder, statement->file);
    line = statement->line;
    return true;
}

} // namespace qor
