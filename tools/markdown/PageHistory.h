// The pages the viewer has shown, with the scroll position each was left at, so that "<<" and
// ">>" go back to where the reader was. At most 500 pages: a new page beyond that drops the
// oldest.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct HistoryPage {
    std::string text;
    int scrollX = 0; // kept for each page; nothing scrolls sideways yet
    int scrollY = 0;
};

class PageHistory {
public:
    static constexpr size_t MaxPages = 500;

    // A new current page with both positions 0. The pages after the current one are dropped; a
    // current page without text is replaced.
    void Push(std::string_view text);
    // Moves to the neighbouring page; false when there is none in that direction.
    bool Back();
    bool Forward();
    // Forgets every page; the caller keeps showing what it shows until the next text.
    void Clear();

    bool Empty() const { return pages_.empty(); }
    size_t Count() const { return pages_.size(); }
    size_t Index() const { return index_; }
    bool CanGoBack() const { return index_ > 0; }
    bool CanGoForward() const { return index_ + 1 < pages_.size(); }
    // The current page; only when not Empty().
    HistoryPage& Current() { return pages_[index_]; }
    const HistoryPage& Current() const { return pages_[index_]; }

private:
    std::vector<HistoryPage> pages_;
    size_t index_ = 0;
};

} // namespace qor
