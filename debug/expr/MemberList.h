// A structure type's members flattened depth first, as the watch list expands a structure: each
// entry with its running number, its depth, its offset from the structure's start and the word
// order of its 32-bit value.
#pragma once
#include "debug/info/DebugTypes.h"

#include <cstdint>
#include <vector>

namespace qor {

class MemberList {
public:
    // Nesting deeper than this is a structure that (through a broken debug file) holds itself.
    static constexpr int MaxDepth = 16;

    struct Entry {
        const dbginfo::Member* member = nullptr;
        int number = 0;
        int depth = 0;
        uint32_t offset = 0; // in words
        bool highWordFirst = true;
    };

    // False, with the list emptied, for a type that is not a structure (after const nodes).
    bool Build(const dbginfo::BaseType* type);
    void Clear() { entries_.clear(); }

    // By running number.
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    void Add(const dbginfo::BaseType* structure, int depth, uint32_t offset);

    std::vector<Entry> entries_;
};

} // namespace qor
