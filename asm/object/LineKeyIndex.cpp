// A window of consecutive keys beside chained buckets over one run array, and the links of the
// records; links are 1-based indexes.
#include "asm/object/LineKeyIndex.h"

#include <algorithm>

namespace qor {

LineKeyIndex::LineKeyIndex(uint32_t buckets, uint32_t longWalk, bool unlinks)
    : firstBuckets_(buckets), longWalk_(longWalk), unlinks_(unlinks), heads_(buckets, 0) {}

LineKeyIndex::Run* LineKeyIndex::WindowSlot(int32_t key) {
    if (window_.empty()) {
        if (key < 0)
            return nullptr;
        windowStart_ = key;
    }
    if (key < windowStart_)
        return nullptr;
    const uint64_t offset = static_cast<uint64_t>(key - windowStart_);
    if (offset >= window_.size()) {
        // A key at most the window's size past its end widens it, so scattered keys cannot
        // make it large. It widens by an eighth at least (a first window's size while it is
        // small): few enough widenings that taking
        // chained keys in stays cheap, and little room past the last key met.
        const uint64_t reach = std::max<uint64_t>(2 * window_.size(), FirstWindow);
        if (offset >= reach)
            return nullptr;
        const size_t newSize = static_cast<size_t>(std::max<uint64_t>(
            offset + 1, std::min<uint64_t>(reach, window_.size() + std::max<size_t>(window_.size() / 8, FirstWindow))));
        while (window_.size() < newSize)
            window_.emplace_back();
        TakeIntoWindow();
    }
    return &window_[offset];
}

void LineKeyIndex::TakeIntoWindow() {
    const auto inWindow = [this](const Chained& chained) {
        return chained.key >= windowStart_ && static_cast<uint64_t>(chained.key - windowStart_) < window_.size();
    };
    if (std::none_of(runs_.begin(), runs_.end(), inWindow))
        return;
    for (const Chained& chained : runs_)
        if (inWindow(chained))
            window_[static_cast<size_t>(chained.key - windowStart_)] = chained.run;
    std::erase_if(runs_, inWindow);
    Relink();
}

const LineKeyIndex::Run* LineKeyIndex::Find(int32_t key) const {
    if (!window_.empty() && key >= windowStart_ && static_cast<uint64_t>(key - windowStart_) < window_.size())
        return &window_[static_cast<size_t>(key - windowStart_)];
    for (uint32_t index = heads_[Bucket(key)]; index != 0; index = runs_[index - 1].next)
        if (runs_[index - 1].key == key)
            return &runs_[index - 1].run;
    return nullptr;
}

LineKeyIndex::Run* LineKeyIndex::Find(int32_t key) {
    return const_cast<Run*>(static_cast<const LineKeyIndex*>(this)->Find(key));
}

LineKeyIndex::Run& LineKeyIndex::FindOrAdd(int32_t key) {
    if (!window_.empty() && key >= windowStart_ && static_cast<uint64_t>(key - windowStart_) < window_.size())
        return window_[static_cast<size_t>(key - windowStart_)];
    uint32_t walked = 0;
    for (uint32_t index = heads_[Bucket(key)]; index != 0; index = runs_[index - 1].next, ++walked)
        if (runs_[index - 1].key == key)
            return runs_[index - 1].run;
    if (Run* slot = WindowSlot(key))
        return *slot;
    // The buckets double when the keys would outnumber them, or when keys share a bucket by
    // their pattern (a long walk), then no further than to four buckets a key.
    if (runs_.size() >= heads_.size() || (walked > longWalk_ && heads_.size() < 4 * runs_.size()))
        Grow();
    const uint32_t bucket = Bucket(key);
    runs_.push_back(Chained{key, heads_[bucket], Run{}});
    heads_[bucket] = static_cast<uint32_t>(runs_.size());
    return runs_.back().run;
}

void LineKeyIndex::Grow() {
    heads_.assign(heads_.size() * 2 + 1, 0);
    Relink();
}

void LineKeyIndex::Relink() {
    std::fill(heads_.begin(), heads_.end(), 0);
    for (uint32_t index = 1; index <= runs_.size(); ++index) {
        Chained& chained = runs_[index - 1];
        uint32_t& head = heads_[Bucket(chained.key)];
        chained.next = head;
        head = index;
    }
}

void LineKeyIndex::Link(uint32_t record, int32_t key) {
    while (next_.size() < record) {
        next_.emplace_back(0);
        if (unlinks_)
            previous_.emplace_back(0);
    }
    Run& run = FindOrAdd(key);
    next_[record - 1] = 0;
    if (unlinks_)
        previous_[record - 1] = run.last;
    if (run.first == 0)
        run.first = record;
    else
        next_[run.last - 1] = record;
    run.last = record;
}

void LineKeyIndex::Unlink(uint32_t record, int32_t key) {
    Run* run = Find(key);
    if (!run)
        return;
    const uint32_t next = next_[record - 1];
    const uint32_t previous = previous_[record - 1];
    if (previous != 0)
        next_[previous - 1] = next;
    else
        run->first = next;
    if (next != 0)
        previous_[next - 1] = previous;
    else
        run->last = previous;
}

uint32_t LineKeyIndex::First(int32_t key) const {
    const Run* run = Find(key);
    return run ? run->first : 0;
}

} // namespace qor
