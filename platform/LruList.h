// A most-recently-used list of texts: the frame's histories of quick-watch expressions, search
// texts and replacement texts. Touching a text moves it (or a case variant of it among the 20
// most recent) to the front; the list keeps at most the 20 most recent older texts and the
// newest. Each entry carries four numbers that some histories use for display choices.
// Entries stay at the same address until they are dropped or the list is cleared.
#pragma once
#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace qor {

struct LruEntry {
    std::string text;
    std::array<int32_t, 4> numbers{};
};

class LruList {
public:
    // How many of the most recent entries Touch looks at for a case variant.
    static constexpr size_t WalkLimit = 20;

    // `numberCount`: how many of an entry's numbers the project file stores for this history.
    LruList(std::string_view name, int numberCount) : name_(name), numberCount_(numberCount) {}

    const std::string& Name() const { return name_; }
    int NumberCount() const { return numberCount_; }

    void Clear() { entries_.clear(); }
    LruEntry* Touch(std::string_view text);
    // The first entry whose text equals `text` byte for byte; the order does not change.
    LruEntry* Find(std::string_view text);
    // Adds an entry at the old end (the project file's history reader, which reads the most
    // recent entry first).
    LruEntry& Append(std::string_view text);

    size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    // Most recent first.
    std::list<LruEntry>::const_iterator begin() const { return entries_.begin(); }
    std::list<LruEntry>::const_iterator end() const { return entries_.end(); }

private:
    std::string name_;
    int numberCount_;
    std::list<LruEntry> entries_;
};

} // namespace qor
