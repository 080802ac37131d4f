// Growable integer array.
#include "asm/base/IntArray.h"

namespace qor {

IntArray::IntArray(int32_t initialCapacity)
    : items_(initialCapacity > 0 ? static_cast<size_t>(initialCapacity) : 0, 0) {}

void IntArray::Reserve(int32_t capacity) {
    if (capacity <= Capacity())
        return;
    // Resized, not reserved: Capacity() is the vector's size, so the new slots must exist, and the
    // count stays what it was.
    items_.resize(static_cast<size_t>(capacity), 0);
}

void IntArray::Add(int32_t value) {
    if (count_ == Capacity())
        Reserve(count_ == 0 ? 1024 : count_ * 2);
    items_[static_cast<size_t>(count_++)] = value;
}

} // namespace qor
