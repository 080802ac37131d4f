// Drawing the core combo's entries; see WyxCoreComboBox.h.
#include "debugviews/wx/WyxCoreComboBox.h"

#include "debug/wyx/WyxBreakpointStore.h"

#include <wx/dc.h>
#include <wx/settings.h>

namespace qor {
namespace {

// While the bar's run state is at least this, the discs show the cores' states.
constexpr int SessionRunState = 4;

// The red byte is the lowest: 0xFF8000 gives red 0, green 128 and blue 255.
wxColour FromColorRef(uint32_t colour) {
    return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

// The store is kept by reference and must outlive the combo; the two functions are asked anew on
// each use, so a changed core count or run state shows at the next drawing.
WyxCoreComboBox::WyxCoreComboBox(wxWindow* parent, int id, const wxPoint& place, const wxSize& size,
                                 const wyx::WyxBreakpointStore& store, std::function<int()> cores,
                                 std::function<int()> runState)
    : wxOwnerDrawnComboBox(parent, id, wxString(), place, size, 0, nullptr, wxCB_READONLY), store_(store),
      cores_(std::move(cores)), runState_(std::move(runState)) {}

std::string WyxCoreComboBox::ItemText(int item) const {
    const int cores = cores_ ? cores_() : 0;
    // An index outside the store, such as -1 for no selection, must not reach Slot, so the text
    // function gets a null slot instead.
    const bool slot = item >= 0 && item < wyx::WyxBreakpointStore::SlotCount;
    return wyx::WyxCoreItemText(item, cores, slot ? &store_.Slot(item) : nullptr);
}

// The flags carry no painting-control bit, so the item is drawn as given and not replaced by the
// selection.
void WyxCoreComboBox::PaintItem(wxDC& dc, const wxRect& rect, int item, bool selected) const {
    const int flags = selected ? wxODCB_PAINTING_SELECTED : 0;
    OnDrawBackground(dc, rect, item, flags);
    OnDrawItem(dc, rect, item, flags);
}

void WyxCoreComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const {
    const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
    const wxColour fill = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : GetBackgroundColour();
    dc.SetBrush(wxBrush(fill));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    (void)item;
}

void WyxCoreComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    // The closed box draws the selected entry, or "???" when none is.
    if ((flags & wxODCB_PAINTING_CONTROL) != 0)
        item = GetSelection();
    const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
    dc.SetTextForeground(selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                  : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    // A square as wide as the row is high is kept free on the left: with a height of 20 the text
    // starts 20 pixels in and the disc is 17 wide. The space stays when no disc is drawn, so the
    // text does not shift.
    const int h = rect.GetHeight();
    wxRect text = rect;
    text.x += h;
    text.width -= h;
    dc.DrawLabel(ItemText(item), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    const int cores = cores_ ? cores_() : 0;
    // The range tests must come before Slot is called: item may be -1, and the core count alone
    // does not bound the store's slots.
    if (runState_ && runState_() >= SessionRunState && item >= 0 && item < cores &&
        item < wyx::WyxBreakpointStore::SlotCount) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(FromColorRef(wyx::WyxCoreStateColour(store_.Slot(item).State()))));
        dc.DrawEllipse(rect.x + 1, rect.y + 1, h - 3, h - 3);
    }
}

} // namespace qor
