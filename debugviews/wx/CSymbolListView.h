// The watch and symbol list's window: a virtual report list of three columns ("Expression",
// "Value", "Type") over a WatchTreeModel. Rows are indented by their depth and carry an expand
// mark; a changed value is red, an editable one on white, others on light grey. Clicks expand,
// collapse and open the in-place editor; the right button offers the display formats and
// "Remove Entry"; Delete, Left and Right remove, collapse and expand. An editable list takes
// dropped text as a new expression.
#pragma once
#include "debugviews/WatchTreeModel.h"

#include <memory>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

namespace qor {

class InPlaceEditDoneEvent;

class CSymbolListView : public wxListCtrl {
public:
    // The id also names the in-place editor's events.
    CSymbolListView(wxWindow* parent, wxWindowID id, WatchTreeModel& model);
    ~CSymbolListView() override;

    WatchTreeModel& Model() { return model_; }
    // The rows follow the model again (after the owner changed it) and repaint.
    void Sync();
    // The owner's refresh cycle: values read again with the list format.
    void UpdateValues(WatchFormat listFormat);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    wxItemAttr* OnGetItemColumnAttr(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    // The column under x (in client pixels); -1 when none.
    int ColumnAt(int x) const;
    // The row with the focus mark; -1 when none.
    long FocusedRow() const;
    void OnLeftDown(wxMouseEvent& event);
    void OnRightClick(wxListEvent& event);
    void OnKeyDown(wxListEvent& event);
    void OnEditDone(InPlaceEditDoneEvent& event);

    WatchTreeModel& model_;
    wxImageList images_{16, 16, true};
    mutable wxItemAttr attr_;
    mutable wxItemAttr rowAttr_;
};

} // namespace qor
