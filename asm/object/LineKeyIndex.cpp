// Chained buckets over one run array; links are 1-based indexes.
#include "asm/object/LineKeyIndex.h"

namespace qor {

LineKeyIndex::LineKeyIndex(uint32_t buckets, uint32_t longWalk)
    : firstBuckets_(buckets), longWalk_(longWalk), heads_(buckets, 0) {}

const LineKeyIndex::Run* LineKeyIndex::Find(int32_t key) const {
    for (uint32_t index = heads_[Bucket(key)]; index != 0; index = runs_[index - 1].next)
        if (runs_[index - 1].key == key)
            return &runs_[index - 1];
    return nullptr;
}

LineKeyIndex::Run* LineKeyIndex::Find(int32_t key) {
    return const_cast<Run*>(static_cast<const LineKeyIndex*>(this)->Find(key));
}

LineKeyIndex::Run& LineKeyIndex::FindOrAdd(int32_t key) {
    uint32_t walked = 0;
    for (uint32_t index = heads_[Bucket(key)]; index != 0; index = runs_[index - 1].next, ++walked)
        if (runs_[index - 1].key == key)
            return runs_[index - 1];
    // The buckets double when the keys would outnumber them, or when keys share a bucket by
    // their pattern (a long walk), then no further than to four buckets a key.
    if (runs_.size() >= heads_.size() || (walked > longWalk_ && heads_.size() < 4 * runs_.size()))
        Grow();
    const uint32_t bucket = Bucket(key);
    runs_.push_back(Run{key, 0, 0, heads_[bucket]});
    heads_[bucket] = static_cast<uint32_t>(runs_.size());
    return runs_.back();
}

void LineKeyIndex::Grow() {
    heads_.assign(heads_.size() * 2 + 1, 0);
    for (uint32_t index = 1; index <= runs_.size(); ++index) {
        Run& run = runs_[index - 1];
        uint32_t& head = heads_[Bucket(run.key)];
        run.next = head;
        head = index;
    }
}

void LineKeyIndex::Clear() {
    runs_.clear();
    heads_.assign(firstBuckets_, 0);
}

} // namespace qor
