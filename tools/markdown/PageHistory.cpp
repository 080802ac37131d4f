/*
 * Keeps the pages as one list with an index to the current one, which Push, Back and Forward move
 * and Clear resets.
 */
#include "tools/markdown/PageHistory.h"

namespace qor {

void PageHistory::Push(std::string_view text) {
    if (!pages_.empty()) {
        if (pages_[index_].text.empty()) {
            pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(index_), pages_.end());
        } else {
            pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(index_) + 1, pages_.end());
            // Dropping the oldest of 500 leaves 499, so the new page makes 500 again.
            if (pages_.size() >= MaxPages)
                pages_.erase(pages_.begin());
        }
    }
    pages_.push_back(HistoryPage{std::string(text), 0, 0});
    index_ = pages_.size() - 1;
}

bool PageHistory::Back() {
    if (!CanGoBack())
        return false;
    --index_;
    return true;
}

bool PageHistory::Forward() {
    if (!CanGoForward())
        return false;
    ++index_;
    return true;
}

void PageHistory::Clear() {
    pages_.clear();
    // CanGoBack looks at the index alone, so it must not outlive the pages.
    index_ = 0;
}

} // namespace qor
