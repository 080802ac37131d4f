/*
 * Keeps one page on show and turns mouse, scroll and history input into changes of its state, with
 * the outcome telling the window what to do. A new or revisited page goes through Render, which
 * parses, lays out and only then sets the scroll position. Mouse points arrive in client
 * coordinates: buttons are tested with them as they are, words after adding the scroll position.
 * LeftDown, MouseMove and LeftUp share the drag state, which separates a click, a selection and a
 * drag of selected text.
 */
#include "tools/markdown/MarkdownPage.h"

#include <algorithm>

namespace qor {

MarkdownPage::MarkdownPage(TextMeasurer& measurer) : measurer_(measurer) {
    baseLineHeight_ = measurer_.LineHeight({MarkdownDoc::PointsFor(1.0f), 0});
}

void MarkdownPage::SetText(std::string_view text) {
    // Pushed before rendering, because Render stores the scroll position into the current history
    // entry.
    history_.Push(text);
    Render(history_.Current().text, 0);
}

bool MarkdownPage::Back() {
    if (!history_.Back())
        return false;
    Render(history_.Current().text, history_.Current().scrollY);
    return true;
}

bool MarkdownPage::Forward() {
    if (!history_.Forward())
        return false;
    Render(history_.Current().text, history_.Current().scrollY);
    return true;
}

void MarkdownPage::ClearHistory() {
    history_.Clear();
}

void MarkdownPage::Render(const std::string& text, int scrollY) {
    // The held indices point into the old page's words and links, so they go before Parse replaces
    // them.
    ClearPointers();
    doc_.Parse(text, measurer_);
    Relayout();
    // The limit comes from the extent, so this has to follow Relayout.
    scrollY_ = std::clamp(scrollY, 0, MaxScrollY());
    StoreScroll();
}

void MarkdownPage::ClearPointers() {
    hoveredWord_ = pressedWord_ = rightWord_ = hoveredLink_ = -1;
    hoveredButton_ = pressedButton_ = HistoryButton::None;
    drag_ = DragState::Idle;
    dragged_ = false;
}

void MarkdownPage::Relayout() {
    extent_ = LayoutMarkdown(doc_, width_);
}

void MarkdownPage::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    Relayout();
    scrollY_ = std::clamp(scrollY_, 0, MaxScrollY());
    StoreScroll();
}

void MarkdownPage::StoreScroll() {
    // The history is empty before the first text and after ClearHistory, and Current needs a page.
    if (!history_.Empty())
        history_.Current().scrollY = scrollY_;
}

int MarkdownPage::MaxScrollY() const {
    return std::max(0, extent_.height - height_);
}

bool MarkdownPage::ScrollTo(int y) {
    const int clamped = std::clamp(y, 0, MaxScrollY());
    if (clamped == scrollY_)
        return false;
    scrollY_ = clamped;
    StoreScroll();
    return true;
}

bool MarkdownPage::Scroll(ScrollRequest request, int position) {
    switch (request) {
    case ScrollRequest::LineUp:
        return ScrollTo(scrollY_ - LineStep);
    case ScrollRequest::LineDown:
        return ScrollTo(scrollY_ + LineStep);
    case ScrollRequest::PageUp:
        return ScrollTo(scrollY_ - height_);
    case ScrollRequest::PageDown:
        return ScrollTo(scrollY_ + height_);
    case ScrollRequest::Thumb:
        return ScrollTo(position);
    case ScrollRequest::Top:
        return ScrollTo(0);
    case ScrollRequest::Bottom:
        // Negative when the page is shorter than the window; ScrollTo clamps it to 0.
        return ScrollTo(extent_.height - height_);
    }
    return false;
}

bool MarkdownPage::Wheel(int delta) {
    if (delta == 0)
        return false;
    // Only the sign counts: a delta of 120 or 360 moves 20 pixels.
    return ScrollTo(scrollY_ + (delta > 0 ? -LineStep : LineStep));
}

ClientRect MarkdownPage::ButtonRect(HistoryButton button) const {
    // At width 500 Back spans x 428 to 457 and Forward 462 to 491.
    if (button == HistoryButton::Back)
        return {width_ - 72, 4, width_ - 42, 24};
    if (button == HistoryButton::Forward)
        return {width_ - 38, 4, width_ - 8, 24};
    return {};
}

bool MarkdownPage::ShowsButton(HistoryButton button) const {
    if (button == HistoryButton::Back)
        return history_.CanGoBack();
    if (button == HistoryButton::Forward)
        return history_.CanGoForward();
    return false;
}

HistoryButton MarkdownPage::ButtonAt(int x, int y) const {
    // A button that is not drawn takes no clicks.
    for (HistoryButton button : {HistoryButton::Back, HistoryButton::Forward})
        if (ShowsButton(button) && ButtonRect(button).Contains(x, y))
            return button;
    return HistoryButton::None;
}

bool MarkdownPage::SetHover(int word, HistoryButton button) {
    if (word == hoveredWord_ && button == hoveredButton_)
        return false;
    // Has to run before hoveredLink_ changes, or the old link would stay marked.
    if (hoveredLink_ >= 0)
        doc_.links[static_cast<size_t>(hoveredLink_)].hovered = false;
    hoveredWord_ = word;
    hoveredButton_ = button;
    hoveredLink_ = word >= 0 ? doc_.words[static_cast<size_t>(word)].link : -1;
    if (hoveredLink_ >= 0)
        doc_.links[static_cast<size_t>(hoveredLink_)].hovered = true;
    return true;
}

bool MarkdownPage::UpdateHover(int x, int y) {
    const HistoryButton button = ButtonAt(x, y);
    const PagePoint at = ToPage(x, y);
    return SetHover(button == HistoryButton::None ? WordAt(doc_, at.x, at.y) : -1, button);
}

MouseOutcome MarkdownPage::MouseMove(int x, int y) {
    MouseOutcome outcome;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        outcome = MouseLeave();
        return outcome;
    }
    // The first move after a press on selected text only arms the drag and the second starts it,
    // so a single stray move still counts as a click in LeftUp.
    if (drag_ == DragState::PressedOnSelection) {
        drag_ = DragState::Pending;
        return outcome;
    }
    if (drag_ == DragState::Pending) {
        drag_ = DragState::Dragging;
        outcome.startDrag = true;
        return outcome;
    }
    if (drag_ == DragState::Dragging)
        return outcome;
    mouse_ = ToPage(x, y);
    outcome.repaint = UpdateHover(x, y);
    if (capture_) {
        // Stays set when the pointer comes back to the press point, so a release there follows no
        // link.
        if (mouse_.x != press_.x || mouse_.y != press_.y)
            dragged_ = true;
        outcome.repaint |= SelectBetween(doc_, press_, mouse_, baseLineHeight_);
    }
    return outcome;
}

MouseOutcome MarkdownPage::MouseLeave() {
    MouseOutcome outcome;
    outcome.repaint = SetHover(-1, HistoryButton::None);
    if (capture_) {
        capture_ = false;
        outcome.release = true;
    }
    return outcome;
}

MouseOutcome MarkdownPage::LeftDown(int x, int y) {
    MouseOutcome outcome;
    press_ = mouse_ = ToPage(x, y);
    dragged_ = false;
    pressedButton_ = ButtonAt(x, y);
    pressedWord_ = pressedButton_ == HistoryButton::None ? WordAt(doc_, press_.x, press_.y) : -1;
    // A press on selected text keeps the selection and takes no capture, since it may become a
    // drag.
    if (pressedWord_ >= 0 && doc_.words[static_cast<size_t>(pressedWord_)].selected && !SelectionText(doc_).empty()) {
        drag_ = DragState::PressedOnSelection;
        return outcome;
    }
    capture_ = true;
    outcome.capture = true;
    // ClearSelection stands first so that it runs even when a button was pressed.
    outcome.repaint = ClearSelection(doc_) || pressedButton_ != HistoryButton::None;
    return outcome;
}

MouseOutcome MarkdownPage::LeftUp(int x, int y) {
    MouseOutcome outcome;
    // Brings the hover up to the release point, as the tests below compare it with what was
    // pressed.
    UpdateHover(x, y);
    const bool clicked = !dragged_ && drag_ != DragState::Dragging;
    if (clicked && pressedWord_ >= 0) {
        const int link = doc_.words[static_cast<size_t>(pressedWord_)].link;
        if (link >= 0 && link == hoveredLink_) {
            const MarkdownLink& pressed = doc_.links[static_cast<size_t>(link)];
            outcome.link = ClickedLink{doc_.words[static_cast<size_t>(pressed.firstWord)].text, pressed.target};
        }
    }
    // Copied because the fields are reset before Back or Forward renders another page.
    const HistoryButton button = pressedButton_;
    outcome.release = capture_;
    outcome.repaint = button != HistoryButton::None;
    capture_ = false;
    drag_ = DragState::Idle;
    pressedButton_ = HistoryButton::None;
    pressedWord_ = -1;
    dragged_ = false;
    if (clicked && button != HistoryButton::None && button == hoveredButton_) {
        const bool moved = button == HistoryButton::Back ? Back() : Forward();
        outcome.scrolled = moved;
        outcome.repaint = true;
    }
    return outcome;
}

void MarkdownPage::DragEnded() {
    // While the state is Dragging, MouseMove returns early for points inside the window, without
    // hover or selection.
    drag_ = DragState::Idle;
}

void MarkdownPage::RightDown(int x, int y) {
    UpdateHover(x, y);
    rightWord_ = hoveredWord_;
}

std::optional<ContextCopy> MarkdownPage::RightUp(int x, int y) {
    UpdateHover(x, y);
    const int word = rightWord_;
    // Forgotten before the early return, so a later release needs its own RightDown.
    rightWord_ = -1;
    if (word < 0 || word != hoveredWord_)
        return std::nullopt;
    ContextCopy copy = ContextCopyFor(doc_, word);
    SetHover(-1, HistoryButton::None);
    return copy;
}

} // namespace qor
