// The link's name table: every named record (interned texts, symbols, modules, segments,
// library names and folders, files) is one entry, keyed by its kind and its name. Names compare
// case-sensitively, so two symbols that differ only in case stay two symbols.
#pragma once
#include "linker/LinkPool.h"
#include "linker/LinkRecords.h"

#include <cstdint>
#include <string_view>

namespace qor::kyvbind {

class NameTable {
public:
    static constexpr uint32_t Buckets = 1277;

    explicit NameTable(LinkPool& pool) : pool_(pool) {}

    static uint32_t Hash(NameKind kind, std::string_view name);

    NameEntry* Find(NameKind kind, std::string_view name) const;
    // Inserts the entry (its kind and name set); returns the existing entry instead when the
    // key is present already.
    NameEntry* Insert(NameEntry* entry);
    // The pool copy of the text, the same copy for equal texts.
    const char* Intern(std::string_view text);

    template <class T>
    T* FindAs(NameKind kind, std::string_view name) const {
        return static_cast<T*>(Find(kind, name));
    }

private:
    LinkPool& pool_;
    NameEntry* buckets_[Buckets] = {};
};

} // namespace qor::kyvbind
