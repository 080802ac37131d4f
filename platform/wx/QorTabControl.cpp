// Tabs are laid out left to right, each as wide as its text in the strip's font plus padding
// (and one space and the image for a tab with an image); the current tab is drawn raised by the
// edge height over a base line that runs under the row.
#include "platform/wx/QorTabControl.h"

#include "platform/TabItemLayout.h"
#include "platform/wx/WxText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace qor {

wxDEFINE_EVENT(QOR_EVT_TAB_SELCHANGE, wxCommandEvent);

namespace {

constexpr int EdgeHeight = 2;
// Counted on both sides of a tab's width, but only once in its height.
constexpr int TextPadding = 8;

} // namespace

QorTabControl::QorTabControl(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxControl(parent, id, position, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also keeps the background from
    // being erased separately, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &QorTabControl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &QorTabControl::OnLeftDown, this);
}

int QorTabControl::AddTab(const std::string& text, int image) {
    tabs_.push_back({text, image});
    // The first tab becomes current without a QOR_EVT_TAB_SELCHANGE.
    if (selection_ < 0)
        selection_ = 0;
    Refresh();
    return int(tabs_.size()) - 1;
}

std::string QorTabControl::GetItemText(int index) const {
    return index >= 0 && index < GetItemCount() ? tabs_[size_t(index)].text : std::string();
}

void QorTabControl::DeleteAllItems() {
    tabs_.clear();
    // Back to -1, so that the next AddTab makes its tab current again.
    selection_ = -1;
    Refresh();
}

// Sends no event, unlike a click. An index out of range leaves the selection as it was, so this
// cannot clear it.
bool QorTabControl::SetCurSel(int index) {
    if (index < 0 || index >= GetItemCount())
        return false;
    selection_ = index;
    Refresh();
    return true;
}

void QorTabControl::SetImageList(wxImageList* images) {
    images_ = images;
    Refresh();
}

void QorTabControl::SetTabFonts(const wxFont& selected, const wxFont& normal) {
    selectedFont_ = selected;
    normalFont_ = normal;
    // Every tab is measured in the control's own font, whichever font it is drawn in, so the
    // larger one is taken; equal sizes take the normal one.
    SetFont(selected.GetFractionalPointSize() > normal.GetFractionalPointSize() ? selected : normal);
    Refresh();
}

void QorTabControl::SetTabFontStyles(wxFontWeight selectedWeight, bool selectedItalic, bool selectedUnderline,
                                     wxFontWeight normalWeight, bool normalItalic, bool normalUnderline) {
    // Both fonts start from the control's current font, so face and size carry over while weight,
    // slant and underline are set afresh on each call.
    wxFont base = GetFont().IsOk() ? GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    selectedFont_ = base;
    selectedFont_.SetWeight(selectedWeight);
    selectedFont_.SetStyle(selectedItalic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    selectedFont_.SetUnderlined(selectedUnderline);
    normalFont_ = base;
    normalFont_.SetWeight(normalWeight);
    normalFont_.SetStyle(normalItalic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    normalFont_.SetUnderlined(normalUnderline);
    // The strip is measured in the heavier font, as bold text usually runs wider; equal weights
    // take the normal one.
    SetFont(selectedWeight > normalWeight ? selectedFont_ : normalFont_);
    Refresh();
}

void QorTabControl::SetTabColours(const wxColour& selected, const wxColour& normal) {
    selectedColour_ = selected;
    normalColour_ = normal;
    Refresh();
}

int QorTabControl::TabHeight() const {
    // A character height of 16 gives 16 + 8 + 2 = 26 pixels.
    return GetCharHeight() + TextPadding + EdgeHeight;
}

// Adds up the widths of the tabs before this one on each call, with nothing cached. Hit testing,
// best size and painting all go through here and so agree. With a 4-pixel space, a 40-pixel text
// takes 40 + 16 = 56, or 76 with a 16-pixel image. An index out of range gives an empty rectangle.
wxRect QorTabControl::ItemRect(int index) const {
    if (index < 0 || index >= GetItemCount())
        return wxRect();
    wxClientDC dc(const_cast<QorTabControl*>(this));
    dc.SetFont(GetFont());
    const int space = dc.GetTextExtent(" ").x;
    int x = 0, width = 0;
    for (int i = 0; i <= index; ++i) {
        x += width;
        const Tab& tab = tabs_[size_t(i)];
        width = dc.GetTextExtent(ToWx(tab.text)).x + 2 * TextPadding;
        int imageWidth = 0, imageHeight = 0;
        // GetSize fails for an index the list does not hold, and such a tab gets no room for an
        // image. DrawItem makes the same test, so room and drawing match.
        if (images_ && tab.image >= 0 && images_->GetSize(tab.image, imageWidth, imageHeight))
            width += space + imageWidth;
    }
    return wxRect(x, 0, width, TabHeight());
}

int QorTabControl::HitTest(const wxPoint& point) const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (ItemRect(i).Contains(point))
            return i;
    return -1;
}

wxSize QorTabControl::DoGetBestSize() const {
    // Without tabs the index is -1 and the empty rectangle's right edge is -1, so the width comes
    // to 0. The extra pixel of height holds the base line.
    wxRect last = ItemRect(GetItemCount() - 1);
    return wxSize(last.GetRight() + 1, TabHeight() + 1);
}

void QorTabControl::OnLeftDown(wxMouseEvent& event) {
    int hit = HitTest(event.GetPosition());
    if (hit < 0 || hit == selection_)
        return;
    // Set before the event goes out, so a handler that asks for the selection already sees the new
    // tab.
    selection_ = hit;
    Refresh();
    wxCommandEvent changed(QOR_EVT_TAB_SELCHANGE, GetId());
    changed.SetEventObject(this);
    changed.SetInt(hit);
    ProcessWindowEvent(changed);
}

void QorTabControl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxBrush& brush = DialogBackgroundBrush();
    dc.SetBackground(brush);
    dc.Clear();
    const wxColour line = wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW);
    // Tabs fill rows 0 to TabHeight() - 1, so the line takes the first row below. It is drawn
    // before the tabs so that the current one can cover it.
    const int base = TabHeight();
    dc.SetPen(wxPen(line));
    dc.DrawLine(0, base, GetClientSize().x, base);
    for (int i = 0; i < GetItemCount(); ++i)
        DrawItem(dc, i);
}

void QorTabControl::DrawItem(wxDC& dc, int index) {
    const wxRect r = ItemRect(index);
    const bool current = index == selection_;
    const Tab& tab = tabs_[size_t(index)];
    int imageWidth = 0, imageHeight = 0;
    std::optional<int> image;
    if (images_ && tab.image >= 0 && images_->GetSize(tab.image, imageWidth, imageHeight))
        image = imageWidth;
    // Measured in the strip's font as in ItemRect, not in the tab's own, so the indent equals the
    // space reserved there.
    wxClientDC measure(this);
    measure.SetFont(GetFont());
    const int space = measure.GetTextExtent(" ").x;
    TabItemLayout layout = LayOutTabItem({r.x, r.y, r.width, r.height}, current, EdgeHeight, space, image);

    wxDCBrushChanger fill(dc, DialogBackgroundBrush());
    wxDCPenChanger outline(dc, wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
    // The current tab is raised over the base line, the others sit on it.
    wxRect frame = current ? r : wxRect(layout.fill.x, layout.fill.y, layout.fill.width, layout.fill.height);
    // The extra pixel puts the bottom edge on the base line: height 26 becomes 27, rows 0 to 26.
    frame.height += current ? 1 : 0;
    dc.DrawRectangle(frame);
    if (current) {
        wxDCPenChanger erase(dc, wxPen(dc.GetBackground().GetColour()));
        // Opens the current tab downwards by painting over its bottom edge in the background set
        // by OnPaint. DrawLine leaves out its end point, so both side borders stay whole.
        dc.DrawLine(frame.GetLeft() + 1, frame.GetBottom(), frame.GetRight(), frame.GetBottom());
    }
    // The layout has an image only when the test above passed, so images_ is not null here.
    if (layout.image)
        images_->Draw(tab.image, dc, layout.image->x, layout.image->y, wxIMAGELIST_DRAW_TRANSPARENT);
    const wxFont& font = current ? selectedFont_ : normalFont_;
    // A font that was not set falls back to the strip's own.
    wxDCFontChanger textFont(dc, font.IsOk() ? font : GetFont());
    wxDCTextColourChanger colour(dc, current ? selectedColour_ : normalColour_);
    const wxRect text(layout.text.x, layout.text.y, layout.text.width, layout.text.height);
    dc.DrawLabel(ToWx(tab.text), text,
                 wxALIGN_CENTRE_HORIZONTAL | (layout.centredVertically ? wxALIGN_CENTRE_VERTICAL : wxALIGN_BOTTOM));
}

} // namespace qor
