// Buckets by the case-insensitive hash of the plain name; names that differ only in case share a
// chain and are told apart by an exact comparison.
#include "optimiser/LibrarySymbolTable.h"

#include "common/StringHash.h"

#include <algorithm>

namespace qor {

// A name without "$" comes back whole, since find then gives npos; "_f$R1R2$R4" gives "_f". The
// view points into the caller's characters.
std::string_view PlainSymbolName(std::string_view name) {
    return name.substr(0, name.find('$'));
}

LibrarySymbolTable::LibrarySymbolTable() : buckets_(BucketCount, nullptr) {}

void LibrarySymbolTable::Clear() {
    // The buckets point into entries_, so both are emptied together; references handed out by
    // Enter end here too.
    std::fill(buckets_.begin(), buckets_.end(), nullptr);
    entries_.clear();
}

// Expects a key already cut at its "$": variants are in no bucket and hang only on their plain
// entry.
LibrarySymbol* LibrarySymbolTable::FindPlain(std::string_view key) const {
    for (LibrarySymbol* entry = buckets_[StringHashNoCase(key, BucketCount)]; entry; entry = entry->next)
        if (entry->name == key)
            return entry;
    return nullptr;
}

LibrarySymbol& LibrarySymbolTable::Enter(std::string_view name) {
    const std::string_view key = PlainSymbolName(name);
    LibrarySymbol* entry = FindPlain(key);
    if (!entry) {
        LibrarySymbol& made = entries_.emplace_back();
        made.name = key;
        LibrarySymbol*& head = buckets_[StringHashNoCase(key, BucketCount)];
        made.next = head;
        head = &made;
        entry = &made;
    }
    // key is a prefix of name, so equal lengths mean there was no suffix.
    if (key.size() == name.size())
        return *entry;
    // Walks the links rather than the entries, so a miss ends at the null tail, where the new
    // variant is appended; the first one made stays the one Find returns for wantVariant.
    LibrarySymbol** link = &entry->variant;
    for (; *link; link = &(*link)->variant)
        if ((*link)->name == name)
            return **link;
    LibrarySymbol& variant = entries_.emplace_back();
    variant.name = name;
    *link = &variant;
    return variant;
}

const LibrarySymbol* LibrarySymbolTable::Find(std::string_view name, bool wantVariant) const {
    const LibrarySymbol* entry = FindPlain(PlainSymbolName(name));
    if (!entry)
        return nullptr;
    if (wantVariant)
        return entry->variant ? entry->variant : entry;
    for (; entry; entry = entry->variant)
        if (entry->name == name)
            return entry;
    return nullptr;
}

} // namespace qor
