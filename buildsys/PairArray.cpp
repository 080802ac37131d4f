/*
 * Adds append and clear a flag; a search sorts only if that flag is clear, then bisects by key.
 */
#include "buildsys/PairArray.h"

#include <algorithm>

namespace qor {

namespace {

constexpr size_t FirstCapacity = 1024;

} // namespace

void PairArray::Add(int32_t key, int32_t value) {
    if (pairs_.capacity() < FirstCapacity)
        pairs_.reserve(FirstCapacity);
    pairs_.push_back(Pair{key, value});
    sorted_ = false;
}

void PairArray::Sort() {
    if (sorted_)
        return;
    std::stable_sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    sorted_ = true;
}

int32_t PairArray::Find(int32_t key) {
    Sort();
    // Lands on the first of equal keys, so the earliest added wins: after (5, 1) and (5, 2), key 5
    // gives 1.
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), key, [](const Pair& p, int32_t k) { return p.key < k; });
    return at != pairs_.end() && at->key == key ? at->value : NotFound;
}

void PairArray::Clear() {
    pairs_.clear();
    // An empty list is already in order.
    sorted_ = true;
}

} // namespace qor
