// Public-symbol list.
#include "asm/object/PublicSymbolList.h"

#include <functional>

namespace qor {

// Appends symbols in order and answers name questions from a hash index that lags behind them: Add
// leaves the index alone, and Contains, though const, first files the entries added since the last
// question. Slots hold positions in items_, so RemoveAll empties both together.
void PublicSymbolList::Add(std::string_view name, int32_t areaIndex, int32_t value) {
    if (items_.size() == items_.capacity())
        items_.reserve(items_.empty() ? FirstCapacity : items_.capacity() * 2);
    items_.push_back({std::string(name), areaIndex, value});
}

void PublicSymbolList::RemoveAll() {
    items_.clear();
    slots_.clear();
    indexedNames_ = 0;
    indexed_ = 0;
}

bool PublicSymbolList::Contains(std::string_view name) const {
    for (; indexed_ < items_.size(); ++indexed_) {
        // The first question makes 128 slots; with 64 names filed, the next entry gives 130 > 128
        // and doubles them.
        if (2 * (indexedNames_ + 1) > slots_.size()) {
            // Twice the slots, every name filed again: the first entry of a name files first.
            slots_.assign(slots_.empty() ? 2 * FirstCapacity : 2 * slots_.size(), 0);
            indexedNames_ = 0;
            for (size_t earlier = 0; earlier < indexed_; ++earlier)
                Index(earlier);
        }
        Index(indexed_);
    }
    return !slots_.empty() && slots_[SlotOf(name)] != 0;
}

size_t PublicSymbolList::SlotOf(std::string_view name) const {
    const size_t mask = slots_.size() - 1;
    size_t slot = (std::hash<std::string_view>{}(name)) & mask;
    // Ends because at least half the slots are free; callers must make sure slots_ is not empty.
    while (slots_[slot] != 0 && items_[slots_[slot] - 1].name != name)
        slot = (slot + 1) & mask;
    return slot;
}

void PublicSymbolList::Index(size_t position) const {
    uint32_t& slot = slots_[SlotOf(items_[position].name)];
    if (slot != 0)
        return;
    slot = static_cast<uint32_t>(position + 1);
    ++indexedNames_;
}

} // namespace qor
