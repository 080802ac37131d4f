// A list of (key, value) pairs searched by key. Loading adds thousands of pairs before the
// first search, so the list is sorted once on the first search after a series of adds rather
// than kept in order on every add.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

class PairArray {
public:
    static constexpr int32_t NotFound = -1;

    struct Pair {
        int32_t key;
        int32_t value;
    };

    void Add(int32_t key, int32_t value);
    // Orders the pairs by key (pairs with equal keys keep their order of adding).
    void Sort();
    // The value of a pair with that key, or NotFound.
    int32_t Find(int32_t key);
    void Clear();

    size_t Count() const { return pairs_.size(); }
    // By key once sorted, else in order of adding.
    const std::vector<Pair>& Pairs() const { return pairs_; }
    bool Sorted() const { return sorted_; }

private:
    std::vector<Pair> pairs_;
    bool sorted_ = true;
};

} // namespace qor
