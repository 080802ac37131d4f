// Public-symbol list.
#include "asm/object/PublicSymbolList.h"

namespace qor {

void PublicSymbolList::Add(std::string_view name, int32_t areaIndex, int32_t value) {
    items_.push_back({std::string(name), areaIndex, value});
    names_.insert(items_.back().name);
}

void PublicSymbolList::RemoveAll() {
    names_.clear();
    items_.clear();
}

} // namespace qor
