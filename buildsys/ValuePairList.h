// A growable array of pairs of 32-bit values whose capacity grows the way the debug tables that
// share it expect: from 8, doubling, so that sizes stay the same powers of two whatever the
// order of appends.
#pragma once
#include <cstdint>
#include <memory>

namespace qor {

struct ValuePair {
    uint32_t first = 0;
    uint32_t second = 0;
};

class ValuePairList {
public:
    // Room for at least n pairs: nothing when there is; else the capacity becomes 8 (from 0),
    // then doubles until it holds n. Existing pairs keep their values.
    void Reserve(size_t n);
    void Append(ValuePair pair);
    void Clear() { count_ = 0; }

    size_t Count() const { return count_; }
    size_t Capacity() const { return capacity_; }
    const ValuePair& operator[](size_t index) const { return pairs_[index]; }
    ValuePair& operator[](size_t index) { return pairs_[index]; }

private:
    std::unique_ptr<ValuePair[]> pairs_;
    size_t count_ = 0;
    size_t capacity_ = 0;
};

} // namespace qor
