// The records of each key of a line table as a chain in the order they took the key: the first
// and last record of each key, and for each record the next along its chain (and the one before
// it, where records may leave their chains).
// Line numbers and addresses, the usual keys, come mostly in runs of consecutive numbers: a key
// near the first one the index met is found directly in a window of keys that widens as they
// arrive; any other key (-1, a far address) goes through hashed chains whose buckets double as
// keys arrive, so that a look-up stays short however many lines a module has.
#pragma once
#include "common/BlockArray.h"

#include <cstdint>
#include <vector>

namespace qor {

class LineKeyIndex {
public:
    // The window's first size, and how far past its end a key may lie and still widen it.
    static constexpr uint32_t FirstWindow = 256;
    // The window grows by blocks of at most this many slots, so it holds little more than the
    // keys it covers.
    static constexpr uint32_t LargestWindowBlock = 8192;

    // Records leave their chains only when `unlinks`: else no record keeps the one before it.
    LineKeyIndex(uint32_t buckets, uint32_t longWalk, bool unlinks);

    // Puts a record (1-based index) at the end of its key's chain. A record never linked before
    // is the one after the last record linked so far.
    void Link(uint32_t record, int32_t key);
    // Takes a linked record out of its key's chain (an index that unlinks).
    void Unlink(uint32_t record, int32_t key);
    // The first record of the key, 0 for none.
    uint32_t First(int32_t key) const;
    // The record after this one along its key's chain, 0 at the end.
    uint32_t Next(uint32_t record) const { return next_[record - 1]; }

private:
    struct Run {
        uint32_t first = 0; // 1-based record indexes; 0: the key has no record now
        uint32_t last = 0;
    };

    // A key the index never met may be found with no records.
    const Run* Find(int32_t key) const;
    Run* Find(int32_t key);
    Run& FindOrAdd(int32_t key);
    uint32_t Bucket(int32_t key) const { return static_cast<uint32_t>(key) % static_cast<uint32_t>(heads_.size()); }
    void Grow();
    // The window slot of a key not in the chains, widening the window when the key lies just
    // past its end; null for a key outside.
    Run* WindowSlot(int32_t key);
    // Chained keys that the widened window covers move to their slots: a key lives in one place.
    void TakeIntoWindow();
    void Relink();

    uint32_t firstBuckets_;
    uint32_t longWalk_;
    bool unlinks_;
    // A key outside the window, in its bucket's chain.
    struct Chained {
        int32_t key = 0;
        uint32_t next = 0; // 1-based index of the next key of the bucket
        Run run;
    };

    std::vector<uint32_t> heads_;
    std::vector<Chained> runs_;
    // Keys from windowStart_ on, one slot each; empty until the first key of zero or more. Its
    // slots never move, so widening it copies nothing.
    int64_t windowStart_ = 0;
    BlockArray<Run, FirstWindow, LargestWindowBlock> window_;
    // One entry per record linked so far: the next record of its chain, and the one before it
    // in an index that unlinks.
    BlockArray<uint32_t, 64, 16384> next_;
    BlockArray<uint32_t, 64, 16384> previous_;
};

} // namespace qor
