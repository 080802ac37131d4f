// The build pane's "Trace" page of C projects: the enable box, the hold box, the clear button in
// their group, and the trace list (3102). The boxes drive the trace engine: enable writes the
// FIFO's control bit, hold stops new lines of this pane from being queued.
#pragma once
#include "debugviews/wx/TraceListView.h"

#include <wx/panel.h>

#include <functional>

namespace qor {

class TracePane : public wxPanel {
public:
    enum : int {
        EnableId = 1277,
        ClearId = 1278,
        GroupId = 1279,
        HoldId = 1305,
        ListId = 3102,
    };

    TracePane(wxWindow* parent, QorTrace& trace);

    TraceListView& List() { return *list_; }
    // The enable box is enabled only while this says the target is halted and readable.
    std::function<bool()> traceAllowed;

private:
    QorTrace& trace_;
    TraceListModel rows_;
    TraceListView* list_ = nullptr;
};

} // namespace qor
