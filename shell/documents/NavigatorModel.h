// The document navigator of Ctrl+Tab without its window: the open documents from the most
// recently used one on, one of them selected, Tab and Shift+Tab moving the selection (wrapping)
// while Ctrl stays down, and whatever ends the list (Ctrl released, a click on an item, Escape or
// Enter) activating the selected document.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace qor {

class CQorDoc;

// The documents in the order the navigator lists them: `first`, then each older one of the
// recently-used ring until the ring comes back to `first`. Empty without a document.
std::vector<CQorDoc*> DocumentsByRecentUse(CQorDoc* first);

class NavigatorModel {
public:
    enum class Key { Tab, Ctrl, Escape, Enter, Other };

    // `fromLast` for Ctrl+Shift+Tab: the last (least recently used) item starts selected, else
    // the second; a single item is selected itself.
    NavigatorModel(size_t count, bool fromLast);

    size_t Count() const { return count_; }
    // None only for an empty list.
    std::optional<size_t> Selection() const { return selection_; }

    // A key press; `repeat` for the auto-repeat of a key held down, which moves nothing.
    void KeyDown(Key key, bool shift, bool repeat);
    void KeyUp(Key key);
    // A click on item `index`; a click beside the items (none) does nothing.
    void Click(std::optional<size_t> index);

    bool Ended() const { return ended_; }
    // Once ended: the item whose document becomes active.
    std::optional<size_t> Activated() const { return ended_ ? selection_ : std::nullopt; }

private:
    size_t count_;
    std::optional<size_t> selection_;
    bool ended_ = false;
};

} // namespace qor
