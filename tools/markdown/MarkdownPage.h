// The viewer without its window: the page on show with its layout, the history of pages, the
// vertical scroll position, hover, the two-mode selection (press and drag marks words; a press
// on marked words starts dragging them out) and the two history buttons in the top right
// corner. The window passes its size and mouse events in client coordinates and paints what
// this holds.
#pragma once
#include "tools/markdown/MarkdownDoc.h"
#include "tools/markdown/MarkdownLayout.h"
#include "tools/markdown/MarkdownSelection.h"
#include "tools/markdown/PageHistory.h"

#include <optional>
#include <string>
#include <string_view>

namespace qor {

struct ClientRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

enum class HistoryButton { None, Back, Forward };

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom };

// A link the user clicked: the text of its first word and its target.
struct ClickedLink {
    std::string firstWord;
    std::string target;
};

// What the window does after a mouse event.
struct MouseOutcome {
    bool repaint = false;
    bool capture = false;            // take the mouse
    bool release = false;            // let the mouse go
    bool scrolled = false;           // the page or its scroll position changed: update the scroll bar
    bool startDrag = false;          // drag out DragText(), then call DragEnded()
    std::optional<ClickedLink> link; // follow it (after this event's handling)
};

class MarkdownPage {
public:
    static constexpr int LineStep = 20;

    explicit MarkdownPage(TextMeasurer& measurer);

    // A new page in the history, laid out from the top.
    void SetText(std::string_view text);
    // The neighbouring page of the history at the scroll position it was left at; false when
    // there is none.
    bool Back();
    bool Forward();
    // Forgets the pages; the page on show stays until the next text.
    void ClearHistory();

    // A new client size: the page is laid out again.
    void Resize(int width, int height);

    int ScrollY() const { return scrollY_; }
    int ContentHeight() const { return extent_.height; }
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    // The highest scroll position: 0 when the page fits.
    int MaxScrollY() const;
    // True when the position changed.
    bool Scroll(ScrollRequest request, int position = 0);
    bool ScrollTo(int y);
    // A wheel turn: up for a positive delta, down for a negative one.
    bool Wheel(int delta);

    MouseOutcome MouseMove(int x, int y);
    // The pointer left the window.
    MouseOutcome MouseLeave();
    MouseOutcome LeftDown(int x, int y);
    MouseOutcome LeftUp(int x, int y);
    void RightDown(int x, int y);
    // The item of the context menu for a right click released on the word it was pressed on.
    std::optional<ContextCopy> RightUp(int x, int y);
    // The text a drag out of the window carries.
    std::string DragText() const { return SelectionText(doc_); }
    void DragEnded();

    ClientRect ButtonRect(HistoryButton button) const;
    bool ShowsButton(HistoryButton button) const;
    HistoryButton HoveredButton() const { return hoveredButton_; }
    HistoryButton PressedButton() const { return pressedButton_; }
    bool LinkHovered() const { return hoveredLink_ >= 0; }

    const MarkdownDoc& Doc() const { return doc_; }
    const PageHistory& History() const { return history_; }

private:
    void Render(const std::string& text, int scrollY);
    void Relayout();
    void ClearPointers();
    PagePoint ToPage(int x, int y) const { return {x, y + scrollY_}; }
    HistoryButton ButtonAt(int x, int y) const;
    // Hover of the word or button under the client point; true when it changed.
    bool UpdateHover(int x, int y);
    bool SetHover(int word, HistoryButton button);
    void StoreScroll();

    TextMeasurer& measurer_;
    MarkdownDoc doc_;
    PageHistory history_;
    MarkdownExtent extent_;
    int width_ = 0, height_ = 0;
    int scrollY_ = 0;
    int baseLineHeight_ = 0;

    enum class DragState { Idle, PressedOnSelection, Pending, Dragging };
    DragState drag_ = DragState::Idle;
    bool capture_ = false;
    bool dragged_ = false;
    int hoveredWord_ = -1, pressedWord_ = -1, rightWord_ = -1, hoveredLink_ = -1;
    HistoryButton hoveredButton_ = HistoryButton::None, pressedButton_ = HistoryButton::None;
    PagePoint press_, mouse_;
};

} // namespace qor
