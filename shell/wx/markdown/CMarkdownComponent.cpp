/*
 * Feeds window events into page_, which holds the layout, scroll offset, selection and history,
 * and paints what the page then reports. Most mouse handlers pass the page's MouseOutcome to
 * Apply, which carries it out on the window: capture, scroll bar, repaint, cursor, drag and at
 * last the link. New texts and history steps end in PageChanged, which brings the window back in
 * line with the page. Blocks and words have page coordinates, so painting subtracts
 * page_.ScrollY(), while the history buttons are placed in client coordinates and stay put when
 * the page scrolls.
 */
#include "shell/wx/markdown/CMarkdownComponent.h"

#include "debugviews/wx/TextDragSource.h"
#include "platform/wx/WxColour.h"
#include "platform/wx/WxText.h"
#include "platform/wx/WxUrlOpener.h"

#include <algorithm>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/utils.h>

namespace qor {

namespace {

// A drag out of the page carries the page's selected words.
class PageSelectionDrag : public TextDrag {
public:
    // Keeps a reference and asks for the text only when DragBytes is called, so the page must
    // outlive the drag.
    explicit PageSelectionDrag(const MarkdownPage& page) : page_(page) {}
    std::string DragBytes() const override { return page_.DragText(); }

private:
    const MarkdownPage& page_;
};

} // namespace

CMarkdownComponent::CMarkdownComponent(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxFULL_REPAINT_ON_RESIZE,
               "MarkdownComponent") {
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also stops the system from erasing
    // the background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CMarkdownComponent::OnPaint, this);
    Bind(wxEVT_SIZE, &CMarkdownComponent::OnSize, this);
    Bind(wxEVT_MOTION, &CMarkdownComponent::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CMarkdownComponent::OnLeave, this);
    Bind(wxEVT_LEFT_DOWN, &CMarkdownComponent::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CMarkdownComponent::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &CMarkdownComponent::OnRightDown, this);
    Bind(wxEVT_RIGHT_UP, &CMarkdownComponent::OnRightUp, this);
    Bind(wxEVT_MOUSEWHEEL, &CMarkdownComponent::OnWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CMarkdownComponent::OnCaptureLost, this);
    Bind(wxEVT_MENU, &CMarkdownComponent::OnCopy, this, CopyCommand);
    for (const auto type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CMarkdownComponent::OnScroll, this);
    // Gives the page a size before any text arrives, so the first layout need not wait for a size
    // event.
    const wxSize size = GetClientSize();
    page_.Resize(size.x, size.y);
}

void CMarkdownComponent::SetMarkdownText(const std::string& text) {
    page_.SetText(text);
    PageChanged();
}

void CMarkdownComponent::ClearHistory() {
    page_.ClearHistory();
    // The text and its scroll position stay, but the history buttons may have to go, so a repaint
    // is enough.
    Refresh();
}

bool CMarkdownComponent::Back() {
    const bool moved = page_.Back();
    if (moved)
        PageChanged();
    return moved;
}

bool CMarkdownComponent::Forward() {
    const bool moved = page_.Forward();
    if (moved)
        PageChanged();
    return moved;
}

bool CMarkdownComponent::GenerateDocPage(const std::string& target) {
    // Without a generator no target can be resolved; false tells the caller that nothing was
    // shown.
    if (!generator_)
        return false;
    std::string page;
    if (!generator_->GenerateDocPage(target, page))
        return false;
    // "~name" jumps to the source and leaves the page as it is.
    if (!page.empty())
        SetMarkdownText(page);
    return true;
}

bool CMarkdownComponent::CopyToClipboard(const std::string& text) {
    // Empty text is turned away before the clipboard is opened, so every successful Open below is
    // paired with the Close.
    if (text.empty() || !wxTheClipboard->Open())
        return false;
    // The clipboard takes over the data object, so it must not be deleted here. The result is held
    // back until after Close, which has to run even when SetData fails.
    const bool copied = wxTheClipboard->SetData(new wxTextDataObject(ToWxWindows1252(text)));
    wxTheClipboard->Close();
    return copied;
}

bool CMarkdownComponent::OpenInBrowser(const std::string& url) {
    return OpenUrlInBrowser(ToWxWindows1252(url));
}

void CMarkdownComponent::PageChanged() {
    // The pending copy text was taken from the page that has just been replaced, so it is dropped.
    menuCopy_.reset();
    UpdateScrollBar();
    UpdateCursor();
    Refresh();
}

void CMarkdownComponent::UpdateScrollBar() {
    // All values are pixels: content 1000 in a window of 400 gives positions 0 to 600. Content
    // that just fits needs no bar, and a range of 0 removes it.
    if (page_.ContentHeight() > page_.ClientHeight())
        SetScrollbar(wxVERTICAL, page_.ScrollY(), page_.ClientHeight(), page_.ContentHeight());
    else
        SetScrollbar(wxVERTICAL, 0, 0, 0);
}

void CMarkdownComponent::UpdateCursor() {
    SetCursor(wxCursor(page_.LinkHovered() ? wxCURSOR_QUESTION_ARROW : wxCURSOR_ARROW));
}

void CMarkdownComponent::Apply(const MouseOutcome& outcome) {
    // The HasCapture checks keep capture and release paired; wx asserts on a release by a window
    // that does not hold the mouse.
    if (outcome.capture && !HasCapture())
        CaptureMouse();
    if (outcome.release && HasCapture())
        ReleaseMouse();
    if (outcome.scrolled)
        UpdateScrollBar();
    if (outcome.repaint || outcome.scrolled)
        Refresh();
    UpdateCursor();
    if (outcome.startDrag) {
        // The temporary drag source lives until this call returns, and only then is the page told
        // that the drag is over.
        RunDragDrop(this, PageSelectionDrag(page_));
        page_.DragEnded();
    }
    // Comes last because following a link can replace the page through GenerateDocPage, and the
    // steps above belong to the old one.
    if (outcome.link)
        FollowLink(*this, outcome.link->target);
}

void CMarkdownComponent::OnSize(wxSizeEvent& event) {
    const wxSize size = GetClientSize();
    // Layout comes first, since a new width can change the content height that the scroll bar is
    // set from.
    page_.Resize(size.x, size.y);
    UpdateScrollBar();
    Refresh();
    event.Skip();
}

void CMarkdownComponent::OnMotion(wxMouseEvent& event) {
    Apply(page_.MouseMove(event.GetX(), event.GetY()));
    event.Skip();
}

void CMarkdownComponent::OnLeave(wxMouseEvent& event) {
    // With the mouse captured, a drag may go outside the window and come back, so leaving does not
    // end it.
    if (!HasCapture())
        Apply(page_.MouseLeave());
    event.Skip();
}

void CMarkdownComponent::OnLeftDown(wxMouseEvent& event) {
    Apply(page_.LeftDown(event.GetX(), event.GetY()));
    // Skipping lets wx do its default work for the press, such as giving the window the focus.
    event.Skip();
}

void CMarkdownComponent::OnLeftUp(wxMouseEvent& event) {
    Apply(page_.LeftUp(event.GetX(), event.GetY()));
    event.Skip();
}

void CMarkdownComponent::OnRightDown(wxMouseEvent& event) {
    page_.RightDown(event.GetX(), event.GetY());
    event.Skip();
}

void CMarkdownComponent::OnRightUp(wxMouseEvent& event) {
    // Kept in a member because the menu command reaches OnCopy without the text. An empty result
    // means there is nothing to copy and no menu appears.
    menuCopy_ = page_.RightUp(event.GetX(), event.GetY());
    if (!menuCopy_)
        return;
    Refresh();
    UpdateCursor();
    wxMenu menu;
    menu.Append(CopyCommand, ToWxWindows1252(menuCopy_->label));
    // The menu can be a local because PopupMenu returns only after it has closed.
    PopupMenu(&menu, event.GetPosition());
}

void CMarkdownComponent::OnCopy(wxCommandEvent&) {
    if (menuCopy_)
        CopyToClipboard(menuCopy_->text);
}

void CMarkdownComponent::OnWheel(wxMouseEvent& event) {
    // A wheel turn with a key or a button held is someone else's gesture.
    if (event.GetModifiers() != wxMOD_NONE || event.ButtonIsDown(wxMOUSE_BTN_ANY))
        return;
    // Rotation is signed, usually 120 per notch and positive away from the user. Horizontal wheels
    // are ignored, and so is a turn that does not move the page.
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL && page_.Wheel(event.GetWheelRotation())) {
        UpdateScrollBar();
        Refresh();
    }
}

void CMarkdownComponent::OnScroll(wxScrollWinEvent& event) {
    // The bound events cover both directions, but the page scrolls only vertically.
    if (event.GetOrientation() != wxVERTICAL)
        return;
    const wxEventType type = event.GetEventType();
    bool changed = false;
    if (type == wxEVT_SCROLLWIN_TOP)
        changed = page_.Scroll(ScrollRequest::Top);
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        changed = page_.Scroll(ScrollRequest::Bottom);
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        changed = page_.Scroll(ScrollRequest::LineUp);
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        changed = page_.Scroll(ScrollRequest::LineDown);
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        changed = page_.Scroll(ScrollRequest::PageUp);
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        changed = page_.Scroll(ScrollRequest::PageDown);
    else
        changed = page_.Scroll(ScrollRequest::Thumb, event.GetPosition());
    // Scroll reports false when nothing moved, for example Top at the top, and then the repaint is
    // saved.
    if (changed) {
        UpdateScrollBar();
        Refresh();
    }
}

// The capture is already gone when this event arrives, so there is no ReleaseMouse. wx requires
// windows that capture the mouse to handle the event; the page treats it like the mouse leaving.
void CMarkdownComponent::OnCaptureLost(wxMouseCaptureLostEvent&) {
    page_.MouseLeave();
}

void CMarkdownComponent::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(ColourFromRef(colours_[ColourBackground])));
    dc.Clear();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const MarkdownDoc& doc = page_.Doc();
    const int top = page_.ScrollY(), bottom = top + size.y;
    // Starts at the block BlockAt finds for the top edge, with a negative answer raised to 0, and
    // relies on blocks being ordered by y. With top 300 and bottom 500, a block at 250 of height
    // 50 ends at 300 and is skipped, one at 480 is painted though it is cut off, and one at 500
    // ends the loop.
    for (int at = std::max(0, BlockAt(doc, top)); at < static_cast<int>(doc.blocks.size()); ++at) {
        const MarkdownBlock& block = doc.blocks[static_cast<size_t>(at)];
        if (block.y >= bottom)
            break;
        if (block.y + block.height > top)
            PaintBlock(dc, block, size.x);
    }
    // Underlines follow the blocks so that no block background covers them, and the buttons come
    // last to lie over everything.
    for (size_t link = 0; link < doc.links.size(); ++link)
        if (doc.links[link].hovered)
            PaintLinkUnderline(dc, static_cast<int>(link));
    if (page_.ShowsButton(HistoryButton::Back))
        PaintButton(dc, HistoryButton::Back, "<<");
    if (page_.ShowsButton(HistoryButton::Forward))
        PaintButton(dc, HistoryButton::Forward, ">>");
}

void CMarkdownComponent::PaintBlock(wxDC& dc, const MarkdownBlock& block, int width) {
    const MarkdownDoc& doc = page_.Doc();
    const int y = block.y - page_.ScrollY();
    // Keeps an outline off the filled rectangles, which would otherwise be drawn with whatever pen
    // was set before.
    dc.SetPen(*wxTRANSPARENT_PEN);
    auto fill = [&](MarkdownColour colour, int x, int top, int w, int h) {
        dc.SetBrush(wxBrush(ColourFromRef(colours_[colour])));
        dc.DrawRectangle(x, top, w, h);
    };
    // Backgrounds keep 12 pixels free on both sides: a width of 400 fills 12 to 388. They go down
    // before the words, which are drawn without a background of their own.
    if (block.code)
        fill(ColourCodeBackground, 12, y, width - 24, block.height);
    if (block.rule)
        fill(ColourRule, 12, y + 2, width - 24, 2);
    if (block.quote) {
        fill(ColourQuoteBar, 12, y, 3, block.height);
        // Begins where the 3-pixel bar ends and stops at the same right edge as the other fills:
        // 15 + (width - 27) = width - 12.
        fill(ColourQuoteBackground, 15, y, width - 27, block.height);
    }
    // HasWords guards the index below: a list block without words has no first word to take a
    // height from.
    if (block.listLevel > 0 && block.HasWords()) {
        const int line = doc.words[static_cast<size_t>(block.firstWord)].height;
        // A square of half the line height, centred on the first line: a height of 16 gives side
        // 8, starting 4 down.
        fill(ColourBullet, 12, y + line / 4, line / 2, line / 2);
    }
    // endWord is one past the last word, so a block without words paints none.
    for (int i = block.firstWord; i < block.endWord; ++i)
        PaintWord(dc, doc.words[static_cast<size_t>(i)], block);
}

void CMarkdownComponent::PaintWord(wxDC& dc, const MarkdownWord& word, const MarkdownBlock& block) {
    const MarkdownDoc& doc = page_.Doc();
    const MarkdownFont& font = doc.fonts[static_cast<size_t>(word.font)];
    const int y = word.y - page_.ScrollY();
    dc.SetFont(measurer_.Font(font.key));
    const wxString text = ToWxWindows1252(MarkdownDoc::DisplayText(word, font));
    // Later choices override earlier ones: quote or plain text, then code, then link, then
    // selection.
    MarkdownColour colour = block.quote ? ColourQuoteText : ColourText;
    // A negative link means the word belongs to none; otherwise it is an index into doc.links.
    if (word.link >= 0)
        colour = doc.links[static_cast<size_t>(word.link)].hovered ? ColourHoveredLink : ColourLink;
    else if (block.code)
        colour = ColourCodeText;
    // The selection rectangle must precede DrawText, or it would cover the word.
    if (word.selected) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ColourFromRef(colours_[ColourSelection])));
        dc.DrawRectangle(word.x, y, word.width, word.height);
        // Selected links keep their link colour, so they can still be told from text.
        if (word.link < 0)
            colour = ColourSelectedText;
    }
    dc.SetTextForeground(ColourFromRef(colours_[colour]));
    dc.DrawText(text, word.x, y);
}

void CMarkdownComponent::PaintLinkUnderline(wxDC& dc, int link) {
    const MarkdownDoc& doc = page_.Doc();
    dc.SetPen(wxPen(ColourFromRef(colours_[ColourHoveredLink]), 2));
    // One line under the link's words of each line.
    int lineY = -1, left = 0, right = 0;
    auto draw = [&] {
        if (lineY >= 0)
            dc.DrawLine(left, lineY - page_.ScrollY(), right, lineY - page_.ScrollY());
    };
    for (const MarkdownWord& word : doc.words) {
        if (word.link != link)
            continue;
        const int bottom = word.y + word.height - 1;
        if (bottom != lineY) {
            draw();
            lineY = bottom;
            left = word.x;
        }
        right = word.x + word.width;
    }
    // The loop draws a line only when the next begins, so the last is still due; a link without
    // words draws nothing.
    draw();
}

void CMarkdownComponent::PaintButton(wxDC& dc, HistoryButton button, const char* text) {
    const ClientRect r = page_.ButtonRect(button);
    // The right and bottom edges are exclusive: 10 to 34 gives width 24, and GetRight() is then
    // 33, the last pixel inside.
    const wxRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    const bool hovered = page_.HoveredButton() == button, pressed = page_.PressedButton() == button;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ColourFromRef(colours_[ColourButtonFace])));
    dc.DrawRectangle(rect);
    const wxColour light = *wxWHITE, dark = wxColour(0x80, 0x80, 0x80);
    // Light on the top and left with dark on the bottom and right looks raised; swapping them
    // makes a pressed button look sunken.
    dc.SetPen(wxPen(pressed ? dark : light));
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetLeft(), rect.GetTop());
    dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetTop());
    dc.SetPen(wxPen(pressed ? light : dark));
    dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom());
    dc.DrawLine(rect.GetRight(), rect.GetBottom(), rect.GetLeft(), rect.GetBottom());
    dc.SetFont(measurer_.Font({MarkdownDoc::PointsFor(1.0f), 0}));
    dc.SetTextForeground(ColourFromRef(colours_[hovered ? ColourLink : ColourHoveredLink]));
    const wxSize extent = dc.GetTextExtent(text);
    // Half the spare room goes on each side: text 10 wide in a button of 24 starts 7 pixels in.
    dc.DrawText(text, rect.x + (rect.width - extent.x) / 2, rect.y + (rect.height - extent.y) / 2);
    if (hovered)
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(rect).Deflate(3));
}

} // namespace qor
