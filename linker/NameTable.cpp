// Name-table hashing and look-up: new entries at the front of their chain.
#include "linker/NameTable.h"

#include <cstring>

namespace qor::kyvbind {

// Hashes the kind and name of a record to one of the bucket chains and finds or adds entries
// there. Intern goes through Find and Insert with the Text kind, and the chains link through the
// entries themselves, so nothing is allocated here except for a text seen for the first time.
uint32_t NameTable::Hash(NameKind kind, std::string_view name) {
    if (name.empty())
        return 0;
    uint32_t h =
        (static_cast<uint32_t>(static_cast<unsigned char>(name[0])) | (static_cast<uint32_t>(kind) * 32u)) * 4096u;
    for (size_t i = 1; i < name.size(); ++i) {
        h = h * 16u + static_cast<unsigned char>(name[i]);
        // Folds bits 28 to 31 into bits 4 to 7 and clears them, so h stays within 28 bits.
        if (h > 0x0FFFFFFFu)
            h = (h ^ ((h >> 28) * 16u)) & 0x0FFFFFFFu;
    }
    return h % Buckets;
}

NameEntry* NameTable::Find(NameKind kind, std::string_view name) const {
    for (NameEntry* e = buckets_[Hash(kind, name)]; e != nullptr; e = e->nextInBucket)
        if (e->kind == kind && name == e->name)
            return e;
    return nullptr;
}

NameEntry* NameTable::Insert(NameEntry* entry) {
    if (NameEntry* existing = Find(entry->kind, entry->name))
        return existing;
    NameEntry*& head = buckets_[Hash(entry->kind, entry->name)];
    entry->nextInBucket = head;
    head = entry;
    return entry;
}

const char* NameTable::Intern(std::string_view text) {
    if (NameEntry* existing = Find(NameKind::Text, text))
        return existing->name;
    NameEntry* entry = pool_.New<NameEntry>();
    entry->kind = NameKind::Text;
    entry->name = pool_.CopyText(text.data(), text.size());
    return Insert(entry)->name;
}

} // namespace qor::kyvbind
