// A pool that keeps each distinct name once and hands out a stable pointer to it, so that names
// can be compared by pointer. Memory comes from 4096-byte blocks filled from their ends down;
// requests above a block's size get allocations of their own. Nothing is freed one by one:
// Reset empties the pool and keeps the blocks for reuse, the destructor frees everything.
#pragma once
#include "common/StringHash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor {

class NamePool {
public:
    static constexpr size_t BlockSize = 4096;
    // Sizes are rounded to this, so every allocation is fit for a pointer.
    static constexpr size_t Alignment = 8;

    NamePool();
    ~NamePool();
    NamePool(const NamePool&) = delete;
    NamePool& operator=(const NamePool&) = delete;

    // Empties the buckets, zero-fills the blocks and marks them free, frees the large
    // allocations. Every pointer handed out before is invalid afterwards.
    void Reset();

    // The stored copy of name (stored lower-cased when not caseSensitive); equal names give the
    // same pointer. A name ends at its first zero byte. Null only when memory runs out.
    const char* Intern(std::string_view name, bool caseSensitive);

    // size bytes (rounded up to Alignment), zero-filled, valid until Reset or destruction.
    // Null only when memory runs out.
    void* Alloc(size_t size);

    // Calls visit(const char* text) for the names of one bucket, in ascending order.
    template <typename Visit>
    void ForEachInBucket(uint32_t bucket, Visit visit) const {
        if (bucket >= buckets_.size())
            return;
        for (const Entry* e = buckets_[bucket]; e; e = e->next)
            visit(e->Text());
    }

    size_t BlockCount() const;
    size_t LargeAllocationCount() const;

private:
    struct Entry {
        Entry* next;
        // The text with its terminator follows the entry.
        const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
        char* Text() { return reinterpret_cast<char*>(this + 1); }
    };
    struct Block {
        Block* next;
        size_t free;
        alignas(Alignment) unsigned char data[BlockSize];
    };
    struct Large {
        Large* next;
        size_t spare;
    };

    void FreeLarge();

    std::array<Entry*, SymbolHashBuckets> buckets_{};
    Block* blocks_ = nullptr;
    Large* large_ = nullptr;
};

} // namespace qor
