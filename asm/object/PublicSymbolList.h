// The symbols a module declares PUBLIC, in declaration order, with the area each lives in;
// the value stays the undefined marker until the object header resolves it.
#pragma once
#include "common/UnknownValue.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

namespace qor {

struct PublicSymbol {
    std::string name;
    int32_t areaIndex = 0;
    int32_t value = static_cast<int32_t>(UnknownValue);
};

class PublicSymbolList {
public:
    PublicSymbolList() = default;
    // The name index views the names of the entries.
    PublicSymbolList(const PublicSymbolList&) = delete;
    PublicSymbolList& operator=(const PublicSymbolList&) = delete;

    void Add(std::string_view name, int32_t areaIndex, int32_t value);
    void RemoveAll();
    // Some entry has the name (exact comparison).
    bool Contains(std::string_view name) const { return names_.contains(name); }
    size_t Count() const { return items_.size(); }
    // Entries change their value and area in place, never their name: the name index holds it.
    PublicSymbol& operator[](size_t index) { return items_[index]; }
    const PublicSymbol& operator[](size_t index) const { return items_[index]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

private:
    // A deque: entries never move once added, so the index views their names.
    std::deque<PublicSymbol> items_;
    std::unordered_set<std::string_view> names_;
};

} // namespace qor
