// Chained hash table of symbol records.
#include "asm/base/SymbolHashMap.h"

#include <utility>

namespace qor {

SymbolHashMap::SymbolHashMap(uint32_t bucketCount, HashFunction hash)
    : buckets_(bucketCount == 0 ? 1 : bucketCount), hash_(hash) {}

SymbolHashMap::~SymbolHashMap() {
    RemoveAll();
}

namespace {

bool IsPrime(uint32_t n) {
    if (n < 2)
        return false;
    // Testing d against n / d instead of d * d against n cannot overflow for a large n.
    for (uint32_t d = 2; d <= n / d; ++d)
        if (n % d == 0)
            return false;
    return true;
}

// The hash folds each byte into the low bits, so a prime count spreads names better than a
// power of two would.
uint32_t PrimeAbove(uint32_t n) {
    // Steps before testing, so the result is strictly above n: growing from 7 buckets asks for 14
    // and gets 17.
    while (!IsPrime(++n)) {
    }
    return n;
}

// Symbol names are short: comparing their bytes in place costs less than the library call.
bool SameName(const std::string& stored, std::string_view name) {
    if (stored.size() != name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (stored[i] != name[i])
            return false;
    return true;
}

} // namespace

SymbolHashMap::Slot& SymbolHashMap::FindSlot(std::string_view name) {
    const uint32_t count = static_cast<uint32_t>(buckets_.size());
    // Gives the link rather than the node, so that Insert can fill it and Remove can relink
    // through it. The second modulo keeps the index in range whatever the hash function returns.
    Slot* slot = &buckets_[hash_(name, count) % count];
    while (*slot && !SameName((*slot)->name, name))
        slot = &(*slot)->next;
    return *slot;
}

SymbolRecord* SymbolHashMap::LookupAndKeep(std::string_view name, Recent* recent, uint64_t key) {
    Slot& slot = FindSlot(name);
    // A miss is not kept, so inserting a name later never leaves a stale answer among the recent
    // names.
    if (!slot)
        return nullptr;
    if (recent)
        *recent = {key, slot.get()};
    return &slot->record;
}

SymbolRecord& SymbolHashMap::Insert(Slot& slot, std::string_view name, const SymbolRecord* recordTemplate) {
    auto node = std::make_unique<Node>();
    node->name.assign(name);
    if (recordTemplate)
        node->record = *recordTemplate;
    node->next = std::move(slot);
    slot = std::move(node);
    // Taken before growing: Grow replaces the buckets, which leaves slot dangling, while the node
    // and its record stay where they are.
    SymbolRecord& record = slot->record;
    if (++count_ > buckets_.size())
        Grow();
    return record;
}

void SymbolHashMap::Grow() {
    // BucketCount() is evaluated before the exchange, so it still gives the old count.
    std::vector<Slot> old = std::exchange(buckets_, std::vector<Slot>(PrimeAbove(2 * BucketCount())));
    const uint32_t count = BucketCount();
    for (Slot& head : old) {
        while (head) {
            Slot node = std::move(head);
            // The rest of the chain goes back to head before the node's link is overwritten, or
            // those nodes would be freed. Only links move, so pointers to records and the recent
            // names stay valid.
            head = std::move(node->next);
            Slot& into = buckets_[hash_(node->name, count) % count];
            node->next = std::move(into);
            into = std::move(node);
        }
    }
}

SymbolRecord* SymbolHashMap::Define(std::string_view name, int64_t intValue, uint32_t flags,
                                    uint32_t redefinitionMask) {
    Slot& slot = FindSlot(name);
    SymbolRecord* record;
    if (!slot) {
        record = &Insert(slot, name, nullptr);
    } else {
        record = &slot->record;
        // A mask of 0 refuses every redefinition. With mask 0x80, a symbol with flags 0x81 is
        // overwritten and one with 0x41 gives null, its record untouched.
        if (redefinitionMask == 0 || (redefinitionMask & record->flags) == 0)
            return nullptr;
    }
    record->value = AsmValue::FromInt(intValue);
    record->flags = flags;
    return record;
}

bool SymbolHashMap::Remove(std::string_view name) {
    Slot& slot = FindSlot(name);
    if (!slot)
        return false;
    // The successor is taken out first, because assigning to slot frees the node that owns it.
    Slot rest = std::move(slot->next);
    slot = std::move(rest);
    --count_;
    recent_.fill({});
    return true;
}

void SymbolHashMap::RemoveAll() {
    recent_.fill({});
    count_ = 0;
    // Unlink chains iteratively so that a long chain cannot exhaust the stack.
    for (Slot& head : buckets_) {
        while (head) {
            Slot next = std::move(head->next);
            head = std::move(next);
        }
    }
}

} // namespace qor
