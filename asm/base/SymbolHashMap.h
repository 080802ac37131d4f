// The assemblers' symbol table: buckets (7919 to begin with in both assemblers), each a chain
// of nodes. A source defines a label every few lines, so the table grows with the names it
// holds, to the next prime above twice its buckets once it holds more names than buckets:
// chains stay short at any size. Names compare exactly; names that must match without regard
// to case are upper-cased before they get here. Records never move once inserted, so callers
// may keep a pointer to one for the life of the table; a slot is valid only until the next
// insertion.
#pragma once
#include "asm/base/SymbolRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class SymbolHashMap {
public:
    // The hash of a name modulo the bucket count (StringHash in the assemblers).
    using HashFunction = uint32_t (*)(std::string_view, uint32_t bucketCount);
    static constexpr uint32_t AssemblerBucketCount = 7919;

    struct Node {
        std::unique_ptr<Node> next;
        SymbolRecord record;
        std::string name;
    };
    // A slot is the link that holds a node of the chain, or the empty link at its end.
    using Slot = std::unique_ptr<Node>;

    SymbolHashMap(uint32_t bucketCount, HashFunction hash);
    ~SymbolHashMap();
    SymbolHashMap(const SymbolHashMap&) = delete;
    SymbolHashMap& operator=(const SymbolHashMap&) = delete;

    uint32_t BucketCount() const { return static_cast<uint32_t>(buckets_.size()); }
    size_t Count() const { return count_; }

    Slot& FindSlot(std::string_view name);
    // A name found lately is found without a call.
    SymbolRecord* Lookup(std::string_view name) {
        const uint64_t key = ShortKey(name);
        Recent* recent = RecentOf(key);
        if (recent && recent->key == key)
            return &recent->node->record;
        return LookupAndKeep(name, recent, key);
    }
    // The record of a name found lately, or null when the name is not among them: no call at all.
    SymbolRecord* FindRecent(std::string_view name) {
        const uint64_t key = ShortKey(name);
        const Recent* recent = RecentOf(key);
        return recent && recent->key == key ? &recent->node->record : nullptr;
    }
    // Links a new node into an empty slot found by FindSlot; the record is a copy of the
    // template, or empty without one.
    SymbolRecord& Insert(Slot& slot, std::string_view name, const SymbolRecord* recordTemplate);
    // A new name gets an integer record; an existing one is overwritten (value, float flag,
    // flags; texts kept) only when redefinitionMask shares a bit with its flags.
    SymbolRecord* Define(std::string_view name, int64_t intValue, uint32_t flags, uint32_t redefinitionMask);
    // Unlinks and frees the node of the name; false when the name is not in the table.
    bool Remove(std::string_view name);
    void RemoveAll();
    // Calls visit(name, record) for every name, in no particular order; visit must not insert
    // or remove names.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const Slot& head : buckets_)
            for (const Node* node = head.get(); node; node = node->next.get())
                visit(std::string_view(node->name), node->record);
    }

private:
    // A name of one to seven characters as one number, of its bytes and its length; 0 for
    // any other name.
    static uint64_t ShortKey(std::string_view name) {
        if (name.empty() || name.size() >= sizeof(uint64_t))
            return 0;
        // Shifted in byte by byte: a copy into a buffer would become a library call.
        uint64_t key = uint64_t{name.size()} << 56;
        for (size_t i = 0; i < name.size(); ++i)
            key |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
        return key;
    }

    // Spreads the nodes over the next prime above twice the buckets.
    void Grow();

    std::vector<Slot> buckets_;
    HashFunction hash_;
    size_t count_ = 0;
    // The nodes of short names found lately, by ShortKey: the same few names (the registers)
    // are looked up over and over, and this spares them the hash and the chain. Emptied
    // whenever a node is freed.
    struct Recent {
        uint64_t key = 0;
        Node* node = nullptr;
    };
    static constexpr int RecentBits = 6;
    std::array<Recent, size_t{1} << RecentBits> recent_{};
    // Fibonacci hashing: the top bits of the product index the recent names; none for key 0.
    Recent* RecentOf(uint64_t key) {
        return key ? &recent_[(key * 0x9E3779B97F4A7C15u) >> (64 - RecentBits)] : nullptr;
    }

    // The look-up along the chain; a node found is kept in recent (null: not kept) by its key.
    SymbolRecord* LookupAndKeep(std::string_view name, Recent* recent, uint64_t key);
};

} // namespace qor
