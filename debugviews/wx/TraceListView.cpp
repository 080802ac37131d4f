// The virtual trace list; see TraceListView.h.
#include "debugviews/wx/TraceListView.h"

namespace qor {

namespace {

struct TraceColumn {
    const char* title;
    int align;
    int width;
};

// The position in this table is the column number that OnGetItemText passes to the trace engine,
// so reordering entries here would put titles over the wrong cells.
constexpr TraceColumn Columns[] = {
    {"Source", wxLIST_FORMAT_LEFT, 180}, {"Time (s)", wxLIST_FORMAT_RIGHT, 80}, {"Variable", wxLIST_FORMAT_LEFT, 100},
    {"Text", wxLIST_FORMAT_LEFT, 300},   {"Value(s)", wxLIST_FORMAT_LEFT, 180}, {"Format", wxLIST_FORMAT_LEFT, 150},
};

} // namespace

std::vector<std::string> TraceColumnNames() {
    std::vector<std::string> names;
    AppendTraceColumnNames(names);
    return names;
}

int AppendTraceColumnNames(std::vector<std::string>& names) {
    for (const TraceColumn& column : Columns)
        names.emplace_back(column.title);
    return static_cast<int>(std::size(Columns));
}

// Both the engine and the row model are kept by reference and must outlive the list.
TraceListView::TraceListView(wxWindow* parent, int id, QorTrace& trace, TraceListModel& rows)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), trace_(trace), rows_(rows) {
    long index = 0;
    for (const TraceColumn& column : Columns)
        InsertColumn(index++, column.title, column.align, column.width);
    SyncRowCount();
    // A click selects the row; a click on the row already selected activates it.
    Bind(wxEVT_LIST_ITEM_SELECTED, &TraceListView::OnRowClicked, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &TraceListView::OnRowClicked, this);
}

void TraceListView::SyncRowCount() {
    SetItemCount(rows_.RowCount());
    Refresh();
}

// The engine moves its queue into the model first and the control learns the new count afterwards;
// freezing hides the steps in between.
bool TraceListView::Drain() {
    Freeze();
    const bool added = trace_.OnTimer(rows_);
    SetItemCount(rows_.RowCount());
    Thaw();
    // An empty list has no last row to show; with 501 rows the index shown is 500.
    if (rows_.RowCount() > 0)
        EnsureVisible(rows_.RowCount() - 1);
    Refresh();
    return added;
}

void TraceListView::ClearRows() {
    trace_.ClearList(rows_);
    SyncRowCount();
}

wxString TraceListView::OnGetItemText(long item, long column) const {
    return wxString::FromUTF8(trace_.GetDispInfo(rows_, static_cast<int>(item), static_cast<int>(column)));
}

// The answer is true once the engine finds a source for the row, even when no openSourceLine
// handler is set.
bool TraceListView::GoToRowSource(long row) {
    std::string path;
    int32_t line = 0;
    if (!trace_.RowSource(rows_, static_cast<int>(row), path, line))
        return false;
    if (openSourceLine)
        openSourceLine(path, line);
    return true;
}

int32_t TraceListView::SelectedStatement() const {
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // The control's selection may point past a model that has shrunk since the last count update,
    // so the row is checked before RecordOf turns it into a ring index.
    if (row < 0 || row >= rows_.RowCount())
        return -1;
    return trace_.Ring()[rows_.RecordOf(static_cast<int>(row))].statement;
}

void TraceListView::OnRowClicked(wxListEvent& event) {
    GoToRowSource(event.GetIndex());
}

} // namespace qor
