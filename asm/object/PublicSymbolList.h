// The symbols a module declares PUBLIC, in declaration order, with the area each lives in;
// the value stays the undefined marker until the object header resolves it.
#pragma once
#include "common/UnknownValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct PublicSymbol {
    std::string name;
    int32_t areaIndex = 0;
    int32_t value = static_cast<int32_t>(UnknownValue);
};

class PublicSymbolList {
public:
    static constexpr size_t FirstCapacity = 64;

    void Add(std::string_view name, int32_t areaIndex, int32_t value);
    void RemoveAll() { items_.clear(); }
    size_t Count() const { return items_.size(); }
    PublicSymbol& operator[](size_t index) { return items_[index]; }
    const PublicSymbol& operator[](size_t index) const { return items_[index]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

private:
    std::vector<PublicSymbol> items_;
};

} // namespace qor
