// Public-symbol list.
#include "asm/object/PublicSymbolList.h"

namespace qor {

void PublicSymbolList::Add(std::string_view name, int32_t areaIndex, int32_t value) {
    if (items_.size() == items_.capacity())
        items_.reserve(items_.empty() ? FirstCapacity : items_.capacity() * 2);
    items_.push_back({std::string(name), areaIndex, value});
    names_.emplace(name);
}

void PublicSymbolList::RemoveAll() {
    items_.clear();
    names_.clear();
}

} // namespace qor
