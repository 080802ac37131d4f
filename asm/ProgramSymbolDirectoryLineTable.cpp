// Sorted hashed chains over one record array; links are 1-based indexes.
#include "asm/ProgramSymbolDirectoryLineTable.h"

namespace qor {

bool ModuleLineTable::Add(bool allowDuplicate, int32_t firstKey, int32_t secondKey)
{
    const bool tails = !firstTails_.empty();
    uint32_t walked = 0;
    const uint32_t bucket = Bucket(firstKey);
    uint32_t previous = 0;
    // A key above the last one of the chain, or equal to it where duplicates may be added,
    // goes after it, where the walk would end.
    const uint32_t tail = tails ? firstTails_[bucket] : 0;
    const bool afterTail =
        tail != 0 && (At(tail).firstKey < firstKey || (At(tail).firstKey == firstKey && allowDuplicate));
    if (afterTail) {
        previous = tail;
    } else {
        for (uint32_t index = firstHeads_[bucket]; index != 0; index = At(index).nextFirst) {
            const int32_t key = At(index).firstKey;
            if (key == firstKey && !allowDuplicate) return false;
            if (key > firstKey) break;
            previous = index;
            ++walked;
        }
    }
    if (records_.size() == records_.capacity())
        records_.reserve(records_.empty() ? FirstCapacity : records_.capacity() * 2);
    records_.push_back(Record{0, firstKey, 0, secondKey});
    const uint32_t added = Count();
    uint32_t& link = previous == 0 ? firstHeads_[bucket] : Mutable(previous).nextFirst;
    Mutable(added).nextFirst = link;
    link = added;
    if (tails && At(added).nextFirst == 0) firstTails_[bucket] = added;
    const bool longSecondWalk = LinkSecond(added);
    if (!tails && (longSecondWalk || walked > LongWalk)) FindTails();
    return true;
}

bool ModuleLineTable::LinkSecond(uint32_t index)
{
    const int32_t secondKey = At(index).secondKey;
    const uint32_t bucket = Bucket(secondKey);
    uint32_t previous = 0;
    uint32_t walked = 0;
    const bool tails = !secondTails_.empty();
    const uint32_t tail = tails ? secondTails_[bucket] : 0;
    if (tail != 0 && At(tail).secondKey <= secondKey) {
        previous = tail;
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
    if (tails && At(index).nextSecond == 0) secondTails_[bucket] = index;
    return walked > LongWalk;
}

void ModuleLineTable::FindTails()
{
    firstTails_.assign(Buckets, 0);
    secondTails_.assign(Buckets, 0);
    for (uint32_t bucket = 0; bucket < Buckets; ++bucket) {
        for (uint32_t index = firstHeads_[bucket]; index != 0; index = At(index).nextFirst)
            firstTails_[bucket] = index;
        for (uint32_t index = secondHeads_[bucket]; index != 0; index = At(index).nextSecond)
            secondTails_[bucket] = index;
    }
}

void ModuleLineTable::UnlinkSecond(uint32_t index)
{
    const uint32_t bucket = Bucket(At(index).secondKey);
    uint32_t* link = &secondHeads_[bucket];
    uint32_t previous = 0;
    while (*link != 0 && *link != index) {
        previous = *link;
        link = &Mutable(*link).nextSecond;
    }
    if (*link == index) {
        *link = At(index).nextSecond;
        if (!secondTails_.empty() && secondTails_[bucket] == index) secondTails_[bucket] = previous;
    }
    Mutable(index).nextSecond = 0;
}

bool ModuleLineTable::SetSecondKey(int32_t firstKey, int32_t secondKey)
{
    const Position found = FindByFirstKey(firstKey);
    if (!found) return false;
    UnlinkSecond(found.index);
    Mutable(found.index).secondKey = secondKey;
    if (LinkSecond(found.index) && firstTails_.empty()) FindTails();
    return true;
}

ModuleLineTable::Position ModuleLineTable::FindByFirstKey(int32_t key) const
{
    for (uint32_t index = firstHeads_[Bucket(key)]; index != 0; index = At(index).nextFirst) {
        if (At(index).firstKey == key) return Position{this, index, false};
        if (At(index).firstKey > key) break;
    }
    return {};
}

ModuleLineTable::Position ModuleLineTable::FindBySecondKey(int32_t key) const
{
    for (uint32_t index = secondHeads_[Bucket(key)]; index != 0; index = At(index).nextSecond) {
        if (At(index).secondKey == key) return Position{this, index, true};
        if (At(index).secondKey > key) break;
    }
    return {};
}

ModuleLineTable::Position ModuleLineTable::Next(const Position& position) const
{
    if (!position || position.table != this) return {};
    const Record& record = At(position.index);
    const uint32_t next = position.secondChain ? record.nextSecond : record.nextFirst;
    if (next == 0) return {};
    const bool same =
        position.secondChain ? At(next).secondKey == record.secondKey : At(next).firstKey == record.firstKey;
    return same ? Position{this, next, position.secondChain} : Position{};
}

void ModuleLineTable::Clear()
{
    records_.clear();
    firstHeads_.fill(0);
    secondHeads_.fill(0);
    firstTails_.clear();
    secondTails_.clear();
}

} // namespace qor
