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
    void RemoveAll();
    // Some entry has the name (exact comparison).
    bool Contains(std::string_view name) const;
    size_t Count() const { return items_.size(); }
    // Entries change their value and area in place, never their name: the name index holds it.
    PublicSymbol& operator[](size_t index) { return items_[index]; }
    const PublicSymbol& operator[](size_t index) const { return items_[index]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

private:
    // The slot of the first entry with the name, or the free slot where the name would go.
    size_t SlotOf(std::string_view name) const;
    // Files the entry at the position under its name unless an earlier entry has the name.
    void Index(size_t position) const;

    std::vector<PublicSymbol> items_;
    // The name index, open addressing with linear probing: one slot per distinct name holding
    // its first entry's position plus one, 0 for a free slot. A power of two in size, at most
    // half full. Positions rather than names: a module may declare hundreds of thousands of
    // publics, and slots cost neither an allocation nor a copy of the name each. Entries are
    // filed when a question comes, so a module that never asks pays nothing for the index.
    mutable std::vector<uint32_t> slots_;
    mutable size_t indexedNames_ = 0;
    // The entries before this position are filed.
    mutable size_t indexed_ = 0;
};

} // namespace qor
