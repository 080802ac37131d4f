// Sorted hashed chains over one record array; links are 1-based indexes.
#include "asm/ProgramSymbolDirectoryLineTable.h"

namespace qor {

// Keeps each record on two sorted chains, one per key, whose links are indexes and so survive
// growth of the record array. Add finds the place on the first-key chain, appends the record and
// lets LinkSecond place it on the other; SetSecondKey moves a record on the second chain only.
// Both start the hints through FindHints once a walk was long, and from then on each link step
// tries the hint before walking from the head. Look-ups stop early because the chains are sorted,
// and Next continues from what they found.
bool ModuleLineTable::Add(bool allowDuplicate, int32_t firstKey, int32_t secondKey) {
    const bool hints = !firstHints_.empty();
    const uint32_t bucket = Bucket(firstKey);
    uint32_t previous = 0;
    uint32_t walked = 0;
    // The walk ends after the last record whose key is below the new one (or equal to it,
    // where duplicates may be added); the record linked last into the chain is often that one.
    const auto before = [&](uint32_t index) {
        const int32_t key = At(index).firstKey;
        return key < firstKey || (key == firstKey && allowDuplicate);
    };
    const uint32_t hint = hints ? firstHints_[bucket] : 0;
    const uint32_t afterHint = hint != 0 ? At(hint).nextFirst : 0;
    // The hint serves only if the new record belongs directly behind it. Keys 10, 399 and 788
    // share bucket 10: with the hint at 399, adding 788 needs no walk, while adding 10 starts from
    // the head. A forbidden duplicate fails this test too, so the walk below finds and refuses it.
    if (hint != 0 && before(hint) && (afterHint == 0 || At(afterHint).firstKey > firstKey)) {
        previous = hint;
    } else {
        for (uint32_t index = firstHeads_[bucket]; index != 0; index = At(index).nextFirst) {
            const int32_t key = At(index).firstKey;
            if (key == firstKey && !allowDuplicate)
                return false;
            if (key > firstKey)
                break;
            previous = index;
            ++walked;
        }
    }
    if (records_.size() == records_.capacity())
        records_.reserve(records_.empty() ? FirstCapacity : records_.capacity() * 2);
    records_.push_back(Record{0, firstKey, 0, secondKey});
    const uint32_t added = Count();
    // Taken only after push_back, because growth moves the records and would leave a reference
    // into the old array.
    uint32_t& link = previous == 0 ? firstHeads_[bucket] : Mutable(previous).nextFirst;
    Mutable(added).nextFirst = link;
    link = added;
    if (hints)
        firstHints_[bucket] = added;
    const bool longSecondWalk = LinkSecond(added);
    // Runs after both links are set, so that the ends it finds take in the new record.
    if (!hints && (longSecondWalk || walked > LongWalk))
        FindHints();
    return true;
}

bool ModuleLineTable::LinkSecond(uint32_t index) {
    const int32_t secondKey = At(index).secondKey;
    const uint32_t bucket = Bucket(secondKey);
    uint32_t previous = 0;
    uint32_t walked = 0;
    const bool hints = !secondHints_.empty();
    // The record linked last may since have moved to another chain (SetSecondKey), or be the
    // one being linked again.
    const uint32_t hint = hints ? secondHints_[bucket] : 0;
    // Accepting the record as its own hint would make it its own successor and the chain endless.
    const bool hintInChain = hint != 0 && hint != index && Bucket(At(hint).secondKey) == bucket;
    const uint32_t afterHint = hintInChain ? At(hint).nextSecond : 0;
    if (hintInChain && At(hint).secondKey <= secondKey && (afterHint == 0 || At(afterHint).secondKey > secondKey)) {
        previous = hint;
    } else {
        for (uint32_t other = secondHeads_[bucket]; other != 0 && At(other).secondKey <= secondKey;
             other = At(other).nextSecond) {
            previous = other;
            ++walked;
        }
    }
    uint32_t& link = previous == 0 ? secondHeads_[bucket] : Mutable(previous).nextSecond;
    Mutable(index).nextSecond = link;
    link = index;
    if (hints)
        secondHints_[bucket] = index;
    return walked > LongWalk;
}

void ModuleLineTable::FindHints() {
    // Filling the lists also switches the hints on, since an empty list stands for no hints; 0
    // marks a chain without a record.
    firstHints_.assign(Buckets, 0);
    secondHints_.assign(Buckets, 0);
    for (uint32_t bucket = 0; bucket < Buckets; ++bucket) {
        for (uint32_t index = firstHeads_[bucket]; index != 0; index = At(index).nextFirst)
            firstHints_[bucket] = index;
        for (uint32_t index = secondHeads_[bucket]; index != 0; index = At(index).nextSecond)
            secondHints_[bucket] = index;
    }
}

void ModuleLineTable::UnlinkSecond(uint32_t index) {
    // Points at the link itself, so that the head and a link inside the chain are patched the same
    // way. The bucket comes from the stored key, so this must run before that key changes.
    uint32_t* link = &secondHeads_[Bucket(At(index).secondKey)];
    while (*link != 0 && *link != index)
        link = &Mutable(*link).nextSecond;
    if (*link == index)
        *link = At(index).nextSecond;
    Mutable(index).nextSecond = 0;
}

bool ModuleLineTable::SetSecondKey(int32_t firstKey, int32_t secondKey) {
    const Position found = FindByFirstKey(firstKey);
    if (!found)
        return false;
    // Unlink, change, link again: the order keeps the chain sorted. The record lands behind others
    // that already have the new key.
    UnlinkSecond(found.index);
    Mutable(found.index).secondKey = secondKey;
    if (LinkSecond(found.index) && firstHints_.empty())
        FindHints();
    return true;
}

ModuleLineTable::Position ModuleLineTable::FindByFirstKey(int32_t key) const {
    for (uint32_t index = firstHeads_[Bucket(key)]; index != 0; index = At(index).nextFirst) {
        if (At(index).firstKey == key)
            return Position{this, index, false};
        if (At(index).firstKey > key)
            break;
    }
    return {};
}

ModuleLineTable::Position ModuleLineTable::FindBySecondKey(int32_t key) const {
    for (uint32_t index = secondHeads_[Bucket(key)]; index != 0; index = At(index).nextSecond) {
        if (At(index).secondKey == key)
            return Position{this, index, true};
        if (At(index).secondKey > key)
            break;
    }
    return {};
}

ModuleLineTable::Position ModuleLineTable::Next(const Position& position) const {
    if (!position || position.table != this)
        return {};
    const Record& record = At(position.index);
    const uint32_t next = position.secondChain ? record.nextSecond : record.nextFirst;
    if (next == 0)
        return {};
    // Equal keys are neighbours in a sorted chain, so one look at the next record decides; a
    // different key there may merely share the bucket.
    const bool same =
        position.secondChain ? At(next).secondKey == record.secondKey : At(next).firstKey == record.firstKey;
    return same ? Position{this, next, position.secondChain} : Position{};
}

void ModuleLineTable::Clear() {
    records_.clear();
    firstHeads_.fill(0);
    secondHeads_.fill(0);
    // Empty hint lists put the table back to plain walks until the next long one.
    firstHints_.clear();
    secondHints_.clear();
}

} // namespace qor
