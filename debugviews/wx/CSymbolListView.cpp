// The watch list's window forwards its events to the model and shows what the model says.
#include "debugviews/wx/CSymbolListView.h"

#include "platform/wx/InPlaceEdit.h"
#include "platform/wx/WxText.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/menu.h>

namespace qor {

namespace {

// The width of one level in the click test of OnLeftDown; the drawn text is indented by spaces
// instead.
constexpr int IndentPixels = 16;
constexpr int EditorId = 1101;

// The two expand marks: a box with a plus and a box with a minus.
wxBitmap ExpandMark(bool expanded) {
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(3, 3, 10, 10);
    dc.DrawLine(5, 8, 11, 8);
    // The upright stroke turns the minus into a plus, so only the collapsed mark gets it.
    if (!expanded)
        dc.DrawLine(8, 5, 8, 11);
    // A bitmap must be released from the memory DC before it is used elsewhere, such as in the
    // image list.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

class WatchDropTarget : public wxTextDropTarget {
public:
    explicit WatchDropTarget(CSymbolListView& list) : list_(list) {}
    bool OnDropText(wxCoord, wxCoord, const wxString& text) override {
        // False tells the drag source that the text was not taken; the list is then left as it is.
        if (!list_.Model().DropText(FromWx(text)))
            return false;
        list_.Sync();
        return true;
    }

private:
    CSymbolListView& list_;
};

// The position in this table plus 1 is the menu id: "Hex" at index 1 has id 2. RemoveEntryItem
// must stay above the ids of the formats.
const struct {
    const char* text;
    WatchFormat format;
} FormatMenu[] = {
    {"Default", WatchFormat::Default},
    {"Hex", WatchFormat::Hex},
    {"Signed Decimal", WatchFormat::SignedDecimal},
    {"Unsigned Decimal", WatchFormat::UnsignedDecimal},
    {"Float", WatchFormat::Float},
};
constexpr int RemoveEntryItem = 100;

} // namespace

CSymbolListView::CSymbolListView(wxWindow* parent, wxWindowID id, WatchTreeModel& model)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL),
      model_(model) {
    // The order matters: OnGetItemImage returns 0 for the collapsed mark and 1 for the expanded
    // one.
    images_.Add(ExpandMark(false));
    images_.Add(ExpandMark(true));
    // SetImageList does not take ownership, so images_ has to stay alive as long as the list uses
    // it.
    SetImageList(&images_, wxIMAGE_LIST_SMALL);
    AppendColumn("Expression", wxLIST_FORMAT_LEFT, 150);
    AppendColumn("Value", wxLIST_FORMAT_LEFT, 180);
    AppendColumn("Type", wxLIST_FORMAT_LEFT, 180);
    // The window owns its drop target and deletes it.
    if (model_.Editable())
        SetDropTarget(new WatchDropTarget(*this));
    // The rows of the generic list are a child window of their own, which gets the mouse; the
    // header above them is another child.
    for (wxWindow* child : GetChildren())
        child->Bind(wxEVT_LEFT_DOWN, &CSymbolListView::OnLeftDown, this);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CSymbolListView::OnRightClick, this);
    Bind(wxEVT_LIST_KEY_DOWN, &CSymbolListView::OnKeyDown, this);
    Bind(EVT_IN_PLACE_EDIT_DONE, &CSymbolListView::OnEditDone, this);
    Sync();
}

CSymbolListView::~CSymbolListView() {
    // images_ is destroyed before the wxListCtrl base, which must not keep a pointer to it until
    // its own destructor runs.
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

void CSymbolListView::Sync() {
    // The model can change its rows without the list knowing, so every change of the model has to
    // be followed by this call.
    SetItemCount(static_cast<long>(model_.RowCount()));
    Refresh();
}

void CSymbolListView::UpdateValues(WatchFormat listFormat) {
    model_.UpdateValues(listFormat);
    Sync();
}

wxString CSymbolListView::OnGetItemText(long item, long column) const {
    const auto row = static_cast<size_t>(item);
    // Between a change of the model and the next Sync the list may still ask for a row that is
    // gone; it gets an empty text.
    if (row >= model_.RowCount())
        return {};
    std::string text = model_.CellText(row, static_cast<int>(column));
    // Two spaces for each level: an indent of 3 puts 6 spaces before the expression. The other
    // columns stay flush.
    if (column == WatchTreeModel::ExpressionColumn)
        text.insert(0, 2 * static_cast<size_t>(model_.Row(row).indent), ' ');
    return ToWx(text);
}

int CSymbolListView::OnGetItemImage(long item) const {
    switch (model_.RowImage(static_cast<size_t>(item))) {
    case WatchTreeModel::ExpandableImage:
        return 0;
    case WatchTreeModel::ExpandedImage:
        return 1;
    default:
        // -1 draws no image.
        return -1;
    }
}

wxItemAttr* CSymbolListView::OnGetItemColumnAttr(long item, long column) const {
    const auto row = static_cast<size_t>(item);
    if (column != WatchTreeModel::ValueColumn || row >= model_.RowCount() || model_.Row(row).item == nullptr)
        return nullptr;
    // attr_ is shared by all cells, so both colours are set on every call and none is left over
    // from the cell before.
    attr_.SetTextColour(model_.ValueChanged(row) ? wxColour(200, 0, 0) : *wxBLACK);
    attr_.SetBackgroundColour(model_.ValueEditable(row) ? *wxWHITE : wxColour(0xF0, 0xF0, 0xF0));
    return &attr_;
}

// The list GTK draws asks for one attribute per row and never for a cell's, so there a changed
// value colours its row; the cell's attribute above serves the lists that ask for it.
wxItemAttr* CSymbolListView::OnGetItemAttr(long item) const {
    const auto row = static_cast<size_t>(item);
    if (row >= model_.RowCount() || model_.Row(row).item == nullptr || !model_.ValueChanged(row))
        return nullptr;
    rowAttr_.SetTextColour(wxColour(200, 0, 0));
    return &rowAttr_;
}

long CSymbolListView::FocusedRow() const {
    // Starting at -1 makes the search include row 0.
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

int CSymbolListView::ColumnAt(int x) const {
    int right = 0;
    for (int column = 0; column < GetColumnCount(); ++column) {
        // With the initial widths 150, 180 and 180, x = 200 is not below 150 but is below 330, so
        // it gives column 1; x = 600 lies right of all columns and gives -1.
        right += GetColumnWidth(column);
        if (x < right)
            return column;
    }
    return -1;
}

void CSymbolListView::OnLeftDown(wxMouseEvent& event) {
    // The header lies at the top, the rows below it.
    const auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    // Clicks on the header go on to the toolkit. With a single child there is no header window to
    // tell apart, so its clicks count as clicks on rows.
    if (source == nullptr || (source->GetPosition().y == 0 && GetChildren().size() > 1)) {
        event.Skip();
        return;
    }
    int flags = 0;
    const long item = HitTest(event.GetPosition(), flags);
    const int column = ColumnAt(event.GetX());
    if (item < 0 || column < 0) {
        event.Skip();
        return;
    }
    const auto row = static_cast<size_t>(item);
    const WatchRow& shown = model_.Row(row);
    // A row without an item has no expression yet: its editor opens empty on the first click, with
    // no need for the focus, and the row has neither a mark nor a format.
    if (shown.item == nullptr) {
        if (model_.IsCellEditable(row, column))
            EditListCell(this, EditorId, item, column, 0, false, "");
        return;
    }
    // The mark's zone reaches one level beyond the indent: at indent 1 it is (1 + 1) * 16 = 32
    // pixels wide. A click in it is used up even if the row cannot be expanded, so it never opens
    // the editor.
    if (event.GetX() < (shown.indent + 1) * IndentPixels) {
        if (model_.ToggleExpand(row))
            Sync();
        return;
    }
    // The first click only gives the row the focus, through the Skip at the end; a further click
    // on an editable cell of that row opens the editor.
    if (model_.IsCellEditable(row, column) && FocusedRow() == item) {
        EditListCell(this, EditorId, item, column, 0, false, model_.CellText(row, column));
        return;
    }
    event.Skip();
}

void CSymbolListView::OnRightClick(wxListEvent& event) {
    const long item = event.GetIndex();
    // Rows without an item have no format to choose and nothing to remove, so they get no menu.
    if (item < 0 || static_cast<size_t>(item) >= model_.RowCount() ||
        model_.Row(static_cast<size_t>(item)).item == nullptr)
        return;
    const auto row = static_cast<size_t>(item);
    const WatchFormat current = model_.Row(row).item->Format();
    wxMenu menu;
    for (size_t i = 0; i < std::size(FormatMenu); ++i)
        menu.AppendCheckItem(static_cast<int>(i + 1), FormatMenu[i].text)->Check(FormatMenu[i].format == current);
    menu.AppendSeparator();
    menu.Append(RemoveEntryItem, "Remove Entry");
    // The call returns when the menu closes. A dismissed menu gives an id that matches neither
    // branch, and the model stays unchanged.
    const int chosen = GetPopupMenuSelectionFromUser(menu, event.GetPoint());
    if (chosen == RemoveEntryItem)
        model_.RemoveEntry(row);
    else if (chosen >= 1 && chosen <= static_cast<int>(std::size(FormatMenu)))
        model_.SetItemFormat(row, FormatMenu[chosen - 1].format);
    Sync();
}

void CSymbolListView::OnKeyDown(wxListEvent& event) {
    const long item = FocusedRow();
    // Without an item under the focus the keys keep their usual meaning in the list.
    if (item < 0 || static_cast<size_t>(item) >= model_.RowCount() ||
        model_.Row(static_cast<size_t>(item)).item == nullptr) {
        event.Skip();
        return;
    }
    const auto row = static_cast<size_t>(item);
    // The three keys handled here are not skipped, so the list does not also act on them, for
    // instance by scrolling on Left and Right.
    switch (event.GetKeyCode()) {
    case WXK_DELETE:
        if (model_.Editable() && model_.RemoveEntry(row))
            Sync();
        break;
    case WXK_LEFT:
        if (model_.ExpandCollapse(row, false))
            Sync();
        break;
    case WXK_RIGHT:
        model_.ExpandCollapse(row, true);
        Sync();
        break;
    default:
        event.Skip();
        break;
    }
}

void CSymbolListView::OnEditDone(InPlaceEditDoneEvent& event) {
    // An edit the model refuses leaves the rows as they were. An accepted one may add or change
    // rows, so the count is set again.
    if (event.row >= 0 && model_.EndEdit(static_cast<size_t>(event.row), event.column, event.text))
        Sync();
}

} // namespace qor
