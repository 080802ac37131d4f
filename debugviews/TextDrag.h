// The owner's side of dragging text out of a view: the bytes the drag hands out. Our texts are
// single-byte; the window side converts them when it offers them to a drop target.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

class TextDrag {
public:
    virtual ~TextDrag() = default;
    // Asked when the drag starts; empty when there is nothing to drag.
    virtual std::string DragBytes() const = 0;
};

// The selection of a text the owner keeps: the bytes between anchor and caret (either may come
// first; positions past the end stop at the end), read from the text when asked.
class SelectedTextDrag : public TextDrag {
public:
    SelectedTextDrag(const std::string& text, size_t anchor, size_t caret)
        : text_(text), anchor_(anchor), caret_(caret) {}
    // The text must outlive the drag: a temporary one would be gone when the drag asks.
    SelectedTextDrag(std::string&&, size_t, size_t) = delete;

    void Select(size_t anchor, size_t caret) {
        anchor_ = anchor;
        caret_ = caret;
    }
    std::string DragBytes() const override;

private:
    const std::string& text_;
    size_t anchor_;
    size_t caret_;
};

} // namespace qor
