// Capacity growth of the pair list.
#include "buildsys/ValuePairList.h"

#include <algorithm>

namespace qor {

void ValuePairList::Reserve(size_t n) {
    if (capacity_ >= n)
        return;
    // The size starts from the present capacity, or from 8 because doubling 0 would never end:
    // room for 9 in an empty list gives 8, then 16.
    size_t capacity = capacity_ == 0 ? 8 : capacity_;
    while (capacity < n)
        capacity *= 2;
    auto pairs = std::make_unique<ValuePair[]>(capacity);
    std::copy(pairs_.get(), pairs_.get() + count_, pairs.get());
    pairs_ = std::move(pairs);
    capacity_ = capacity;
}

void ValuePairList::Append(ValuePair pair) {
    Reserve(count_ + 1);
    pairs_[count_++] = pair;
}

} // namespace qor
