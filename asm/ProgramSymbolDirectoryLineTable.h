// A module's line table: records of two keys (source line and code address, in one order or
// the other), each record on two hashed chains so that either key finds it. A chain is sorted
// by its key; equal keys keep their order of insertion.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

class ModuleLineTable {
public:
    static constexpr uint32_t Buckets = 389;
    static constexpr size_t FirstCapacity = 32;
    // A walk along a chain longer than this makes the table keep hints for its chains.
    static constexpr uint32_t LongWalk = 16;

    struct Record {
        uint32_t nextFirst = 0; // 1-based index of the next record of the first-key chain, 0 ends
        int32_t firstKey = 0;
        uint32_t nextSecond = 0;
        int32_t secondKey = 0;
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
    // The next record along the same chain with the same key, or the empty position.
    Position Next(const Position& position) const;

    uint32_t Count() const { return static_cast<uint32_t>(records_.size()); }
    // The record at a 1-based index.
    const Record& At(uint32_t index) const { return records_[index - 1]; }
    void Clear();

private:
    static uint32_t Bucket(int32_t key) { return static_cast<uint32_t>(key) % Buckets; }
    Record& Mutable(uint32_t index) { return records_[index - 1]; }
    // True when it walked a long chain.
    bool LinkSecond(uint32_t index);
    void UnlinkSecond(uint32_t index);
    // The ends of all chains as the first hints; kept from now on.
    void FindHints();

    std::vector<Record> records_;
    std::array<uint32_t, Buckets> firstHeads_{};
    std::array<uint32_t, Buckets> secondHeads_{};
    // The record linked last into each chain: lines come with rising keys, so most go right
    // after it, which a walk from the head makes quadratic in the lines of a module. Kept from
    // the first long walk on (a program has many small modules, whose chains are short).
    std::vector<uint32_t> firstHints_;
    std::vector<uint32_t> secondHints_;
};

} // namespace qor
