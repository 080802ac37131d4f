// A trace list as a virtual report list: six columns ("Source", "Time (s)", "Variable", "Text",
// "Value(s)", "Format"), rows kept by a TraceListModel and their cells formatted by the trace
// engine only when the list draws them. The main frame's timer drains queued lines into it; a
// click on a row opens the row's source line.
#pragma once
#include "debug/trace/QorTrace.h"

#include <wx/listctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace qor {

// The six column titles in column order.
std::vector<std::string> TraceColumnNames();
// Appends the six titles to the list; answers 6.
int AppendTraceColumnNames(std::vector<std::string>& names);

class TraceListView : public wxListCtrl {
public:
    TraceListView(wxWindow* parent, int id, QorTrace& trace, TraceListModel& rows);

    // Moves queued lines into the list (at most 501 rows), shows the last row; true when rows
    // were added.
    bool Drain();
    // Deletes all rows and all queued lines.
    void ClearRows();
    // The rows changed behind the list's back.
    void SyncRowCount();

    // Opens the absolute source path at its 0-based line; a row without statement does nothing.
    std::function<void(const std::string& path, int32_t line)> openSourceLine;
    // Whether the row has a source line to open, and opens it.
    bool GoToRowSource(long row);
    // The statement number of the selected row; -1 without a selection or for a plain line.
    int32_t SelectedStatement() const;

private:
    wxString OnGetItemText(long item, long column) const override;
    void OnRowClicked(wxListEvent& event);

    QorTrace& trace_;
    TraceListModel& rows_;
};

} // namespace qor
