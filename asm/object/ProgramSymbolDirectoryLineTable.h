// A module's line table: records of two keys (source line and code address, in one order or
// the other). The records of each key form a chain in the order they took the key, and an
// index of each side's keys finds a chain's ends, so that adding a line costs the same in
// the millionth line of a module as in its first, whatever the keys repeat (every line
// without code shares the address -1; code placed again repeats its addresses).
#pragma once
#include "asm/object/LineKeyIndex.h"
#include "common/BlockArray.h"

#include <cstddef>
#include <cstdint>

namespace qor {

class ModuleLineTable {
public:
    // The buckets of each key index at first.
    static constexpr uint32_t Buckets = 389;
    static constexpr size_t FirstCapacity = 32;
    // Records come in blocks of at most this many, so a large module leaves no doubled block
    // half empty.
    static constexpr size_t LargestBlock = 4096;
    // A walk along a key index's chain longer than this grows its buckets (keys sharing a
    // bucket by their pattern).
    static constexpr uint32_t LongWalk = 16;

    struct Record {
        uint32_t nextFirst = 0; // 1-based index of the next record of the first key, 0 ends
        int32_t firstKey = 0;
        uint32_t nextSecond = 0;
        int32_t secondKey = 0;
        uint32_t previousSecond = 0; // a record leaves its second-key chain when the key changes
    };
    // A record found along one chain; index 0 is the empty position.
    struct Position {
        const ModuleLineTable* table = nullptr;
        uint32_t index = 0;
        bool secondChain = false;
        explicit operator bool() const { return index != 0; }
        const Record& Get() const { return table->At(index); }
    };

    // False (nothing changed) when duplicates are not allowed and the first key is present.
    bool Add(bool allowDuplicate, int32_t firstKey, int32_t secondKey);
    // The first record of the first key takes the second key; false when there is none.
    bool SetSecondKey(int32_t firstKey, int32_t secondKey);
    Position FindByFirstKey(int32_t key) const;
    Position FindBySecondKey(int32_t key) const;
    // The next record along the same chain (with the same key), or the empty position.
    Position Next(const Position& position) const;

    uint32_t Count() const { return static_cast<uint32_t>(records_.size()); }
    // The record at a 1-based index.
    const Record& At(uint32_t index) const { return records_[index - 1]; }
    void Clear();

private:
    Record& Mutable(uint32_t index) { return records_[index - 1]; }
    void LinkSecond(uint32_t index);
    void UnlinkSecond(uint32_t index);

    // Records never move, so the millionth line is added as cheaply as the first.
    BlockArray<Record, FirstCapacity, LargestBlock> records_;
    LineKeyIndex firstKeys_{Buckets, LongWalk};
    LineKeyIndex secondKeys_{Buckets, LongWalk};
};

} // namespace qor
