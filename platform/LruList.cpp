/*
 * Keeps texts in one linked list, newest first: Touch reorders and trims it, while Append does no
 * trimming.
 */
#include "platform/LruList.h"

#include "common/TextHelpers.h"

namespace qor {

LruEntry* LruList::Touch(std::string_view text) {
    auto it = entries_.begin();
    size_t walked = 0;
    for (; it != entries_.end() && walked < WalkLimit; ++it, ++walked) {
        if (StrEqualNoCase(it->text, text)) {
            // A case variant keeps the entry's own text and numbers.
            entries_.splice(entries_.begin(), entries_, it);
            return &entries_.front();
        }
    }
    // After a full walk `it` stands at the 21st entry, so 20 older ones survive and the new one
    // makes 21; a shorter list loses nothing.
    entries_.erase(it, entries_.end());
    entries_.push_front(LruEntry{std::string(text), {}});
    return &entries_.front();
}

LruEntry* LruList::Find(std::string_view text) {
    for (LruEntry& e : entries_)
        if (e.text == text)
            return &e;
    return nullptr;
}

LruEntry& LruList::Append(std::string_view text) {
    entries_.push_back(LruEntry{std::string(text), {}});
    return entries_.back();
}

} // namespace qor
