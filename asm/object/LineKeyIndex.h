// The records of each key of a line table: the first and last record of the key, found through
// hashed chains of keys. The buckets double as keys arrive, so that a look-up stays short
// however many lines a module has; line numbers and addresses, the usual keys, come mostly in
// runs of consecutive numbers, which fall into buckets of their own.
#pragma once
#include <cstdint>
#include <vector>

namespace qor {

class LineKeyIndex {
public:
    struct Run {
        int32_t key = 0;
        uint32_t first = 0; // 1-based record indexes; 0: the key has no record now
        uint32_t last = 0;
        uint32_t next = 0; // 1-based index of the next run of the bucket
    };

    LineKeyIndex(uint32_t buckets, uint32_t longWalk);

    const Run* Find(int32_t key) const;
    Run* Find(int32_t key);
    Run& FindOrAdd(int32_t key);
    void Clear();

private:
    uint32_t Bucket(int32_t key) const { return static_cast<uint32_t>(key) % static_cast<uint32_t>(heads_.size()); }
    void Grow();

    uint32_t firstBuckets_;
    uint32_t longWalk_;
    std::vector<uint32_t> heads_;
    std::vector<Run> runs_;
};

} // namespace qor
