// Text array growing by doubling.
#include "asm/base/CStrArray.h"

namespace qor {

// Doubles only when full, to 1024, 2048, then 4096 texts, so all the moves together stay
// proportional to the texts added.
void CStrArray::Grow() {
    if (items_.size() == items_.capacity())
        items_.reserve(items_.empty() ? FirstCapacity : items_.capacity() * 2);
}

void CStrArray::Add(std::string_view text) {
    Grow();
    items_.emplace_back(text);
}

void CStrArray::SetCapacity(size_t n) {
    if (n > items_.capacity())
        items_.reserve(n);
}

} // namespace qor
