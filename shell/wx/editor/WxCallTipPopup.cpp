/*
 * Lays out a parsed call tip once as a list of placed rectangles, from which both painting and
 * click testing work. Showing a tip parses it, arranges and sizes it, and only then positions the
 * popup. A change of highlight alters colours but no measurements, so it needs a repaint and no
 * new layout.
 */
#include "shell/wx/editor/WxCallTipPopup.h"

#include "shell/wx/editor/WxPopupText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

namespace qor {
namespace {

constexpr int ArrowWidth = 12;
constexpr int RightGap = 16;

} // namespace

WxCallTipPopup::WxCallTipPopup(wxWindow* owner, std::function<void(int)> onClick)
    : wxPopupWindow(owner, wxBORDER_SIMPLE), onClick_(std::move(onClick)) {
    // wxAutoBufferedPaintDC in OnPaint requires this style; OnPaint clears the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Bind(wxEVT_PAINT, &WxCallTipPopup::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &WxCallTipPopup::OnLeftDown, this);
}

void WxCallTipPopup::ShowTip(const wxPoint& screenPoint, std::string_view tip) {
    lines_ = ParseCallTip(tip);
    // The old offsets counted in the old text, so a new tip starts without a highlight.
    highlightStart_ = highlightEnd_ = 0;
    // This sets the client size, which Position needs in order to keep the popup on the screen.
    ArrangePieces();
    Position(screenPoint, wxSize(0, 0));
    Show();
    Refresh();
}

void WxCallTipPopup::SetHighlight(int start, int end) {
    highlightStart_ = start;
    highlightEnd_ = end;
    Refresh();
}

void WxCallTipPopup::ArrangePieces() {
    wxClientDC dc(this);
    // The same font as in OnPaint, or the rectangles would not fit the drawn text.
    dc.SetFont(GetFont());
    const int lineHeight = dc.GetCharHeight();
    placed_.clear();
    hitAreas_.clear();
    int width = 0;
    std::vector<std::size_t> rightPieces;
    int y = PopupPadding;
    for (const CallTipLine& line : lines_) {
        int x = PopupPadding;
        for (const CallTipPiece& piece : line) {
            int w = ArrowWidth;
            if (piece.kind != CallTipPiece::Kind::UpArrow && piece.kind != CallTipPiece::Kind::DownArrow)
                w = dc.GetTextExtent(PopupText(piece.text)).GetWidth();
            if (piece.kind == CallTipPiece::Kind::RightLink) {
                // Placed once the width of the whole tip is known.
                rightPieces.push_back(placed_.size());
                // The x stored here is provisional and x does not advance. An index is remembered,
                // not a pointer, because placed_ may move its elements as it grows.
                placed_.push_back({piece, wxRect(x, y, w, lineHeight)});
                width = std::max(width, x + RightGap + w);
                continue;
            }
            placed_.push_back({piece, wxRect(x, y, w, lineHeight)});
            x += w;
        }
        width = std::max(width, x);
        y += lineHeight;
    }
    width += PopupPadding;
    // With text 100 wide and a right link 30 wide on the widest line, width is 146 plus both
    // paddings, so the link starts 16 pixels after the text.
    for (std::size_t index : rightPieces)
        placed_[index].rect.x = width - PopupPadding - placed_[index].rect.width;
    for (const Placed& p : placed_) {
        // A piece whose position is 0 gets no hit area; OnLeftDown reports 0 for it as for any
        // other miss.
        if (const int position = CallTipClickPosition(p.piece))
            hitAreas_.push_back({p.rect, position});
    }
    SetClientSize(std::max(width, 2 * PopupPadding), y + PopupPadding);
}

void WxCallTipPopup::DrawText(wxDC& dc, const CallTipPiece& piece, const wxRect& rect) {
    const bool link = piece.kind == CallTipPiece::Kind::Link || piece.kind == CallTipPiece::Kind::RightLink;
    const wxColour normal = link ? wxColour(0, 0, 0xC0) : wxColour(0x40, 0x40, 0x40);
    // The argument highlight may cover part of a piece: draw it in three runs.
    const int start = static_cast<int>(piece.offset);
    const int end = start + static_cast<int>(piece.text.size());
    // Offsets count bytes of the whole tip. A piece at offset 10 with 5 bytes and a highlight from
    // 12 to 20 gives from 2 and to 5: runs of 2, 3 and 0 bytes.
    const int from = std::clamp(highlightStart_, start, end) - start;
    // An end before the start counts as the start, so `to` is never below `from` and the length of
    // the middle run cannot wrap round.
    const int to = std::clamp(std::max(highlightEnd_, highlightStart_), start, end) - start;
    const std::string_view text = piece.text;
    int x = rect.x;
    const std::string_view runs[] = {text.substr(0, static_cast<std::size_t>(from)),
                                     text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)),
                                     text.substr(static_cast<std::size_t>(to))};
    for (int i = 0; i < 3; ++i) {
        if (runs[i].empty())
            continue;
        const wxString shown = PopupText(runs[i]);
        dc.SetTextForeground(i == 1 ? wxColour(0, 0, 0xFF) : normal);
        dc.DrawText(shown, x, rect.y);
        x += dc.GetTextExtent(shown).GetWidth();
    }
    if (link) {
        dc.SetPen(wxPen(normal));
        dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
    }
}

void WxCallTipPopup::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxColour(0xFF, 0xFF, 0xE1)));
    dc.Clear();
    dc.SetFont(GetFont());
    for (const Placed& p : placed_) {
        if (p.piece.kind == CallTipPiece::Kind::UpArrow || p.piece.kind == CallTipPiece::Kind::DownArrow) {
            const wxRect& r = p.rect;
            const int mid = r.x + r.width / 2;
            const int top = r.y + r.height / 4;
            const int bottom = r.y + r.height * 3 / 4;
            // For an arrow 12 wide at x the tip is at x + 6 and the base runs from x + 2 to x + 9,
            // since GetRight is the last pixel inside.
            const wxPoint up[] = {{mid, top}, {r.x + 2, bottom}, {r.GetRight() - 2, bottom}};
            const wxPoint down[] = {{mid, bottom}, {r.x + 2, top}, {r.GetRight() - 2, top}};
            dc.SetBrush(*wxBLACK_BRUSH);
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawPolygon(3, p.piece.kind == CallTipPiece::Kind::UpArrow ? up : down);
            continue;
        }
        DrawText(dc, p.piece, p.rect);
    }
}

void WxCallTipPopup::OnLeftDown(wxMouseEvent& event) {
    int position = 0;
    for (const HitArea& area : hitAreas_) {
        if (area.rect.Contains(event.GetPosition())) {
            position = area.position;
            break;
        }
    }
    if (onClick_)
        onClick_(position);
}

} // namespace qor
