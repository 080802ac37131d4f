// A pool that keeps each distinct name once and hands out a stable pointer to it, so that names
// can be compared by pointer. The names are found through an open-addressed table that doubles
// before it is three quarters full, so a look-up costs one hash and about one probe whatever
// the number of names (a table of fixed size made every look-up walk a chain that grew with
// the pool). Memory comes from 4096-byte blocks filled from their ends down; requests above a
// block's size get allocations of their own. Nothing is freed one by one: Reset empties the
// pool and keeps the blocks for reuse, the destructor frees everything.
#pragma once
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

    // Empties the table, zero-fills the blocks and keeps them for reuse, frees the large
    // allocations. Every pointer handed out before is invalid afterwards.
    void Reset();

    // The stored copy of name (stored lower-cased when not caseSensitive); equal names give the
    // same pointer. A name ends at its first zero byte. Null only when memory runs out.
    const char* Intern(std::string_view name, bool caseSensitive);

    // size bytes (rounded up to Alignment), zero-filled, valid until Reset or destruction.
    // Null only when memory runs out.
    void* Alloc(size_t size);

    // The number of names stored, and visit(const char* text) for each of them in no
    // particular order.
    size_t NameCount() const { return count_; }
    template <typename Visit>
    void ForEachName(Visit visit) const {
        for (size_t i = 0; i < capacity_; ++i)
            if (slots_[i].text)
                visit(slots_[i].text);
    }

    size_t BlockCount() const;
    size_t LargeAllocationCount() const;

private:
    // A name's place in the table: its hash and length are kept beside it, so that a probe
    // touches the stored text only when both match.
    struct Slot {
        const char* text;
        uint32_t hash;
        uint32_t length;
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
    bool Grow();
    void* TakeFromBlocks(size_t size);

    Slot* slots_ = nullptr;
    size_t capacity_ = 0; // a power of two, or 0 before the first name
    size_t count_ = 0;
    Block* blocks_ = nullptr; // in use, the one filled now first
    Block* spare_ = nullptr;  // emptied by Reset, waiting for reuse
    Large* large_ = nullptr;
};

} // namespace qor
