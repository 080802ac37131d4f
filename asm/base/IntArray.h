// A growable array of 32-bit integers whose unused capacity stays zero; the assemblers keep
// line numbers and similar counts in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

class IntArray {
public:
    explicit IntArray(int32_t initialCapacity = 0);

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return static_cast<int32_t>(items_.size()); }
    int32_t operator[](int32_t index) const { return items_[static_cast<size_t>(index)]; }
    int32_t& operator[](int32_t index) { return items_[static_cast<size_t>(index)]; }

    // Grows the capacity to at least the given one (never shrinks); items beyond the count
    // stay zero.
    void Reserve(int32_t capacity);
    // Appends; a full array doubles its capacity (1024 when it had none).
    void Add(int32_t value);
    void Clear() {
        items_.assign(items_.size(), 0);
        count_ = 0;
    }

private:
    std::vector<int32_t> items_;
    int32_t count_ = 0;
};

} // namespace qor
