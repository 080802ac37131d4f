// One record array; a side in order is searched in it, a chained side links its records.
#include "asm/object/ProgramSymbolDirectoryLineTable.h"

#include <algorithm>

namespace qor {

void ModuleLineTable::ChainFirstKeys() {
    // Records of one first key were added in index order: that is their chain.
    for (uint32_t index = 1; index <= Count(); ++index)
        firstKeys_.Link(index, At(index).firstKey);
    firstChained_ = true;
}

void ModuleLineTable::ChainSecondKeys() {
    // While in order, each second key's records took it in index order.
    for (uint32_t index = 1; index <= Count(); ++index)
        secondKeys_.Link(index, At(index).secondKey);
    std::vector<uint32_t>().swap(coded_);
    secondChained_ = true;
}

bool ModuleLineTable::Add(bool allowDuplicate, int32_t firstKey, int32_t secondKey) {
    if (!allowDuplicate && FindByFirstKey(firstKey))
        return false;
    const uint32_t added = Count() + 1;
    if (!firstChained_ && added > 1 && Order(firstKey) < Order(At(added - 1).firstKey))
        ChainFirstKeys();
    if (!secondChained_ && secondKey != NoCode && !coded_.empty() &&
        Order(secondKey) < Order(At(coded_.back()).secondKey))
        ChainSecondKeys();
    records_.emplace_back(Record{firstKey, secondKey});
    if (firstChained_)
        firstKeys_.Link(added, firstKey);
    if (secondChained_)
        secondKeys_.Link(added, secondKey);
    else if (secondKey != NoCode)
        coded_.push_back(added);
    return true;
}

uint32_t ModuleLineTable::NoCodeFrom(uint32_t index) const {
    for (; index <= Count(); ++index)
        if (At(index).secondKey == NoCode)
            return index;
    return 0;
}

std::vector<uint32_t>::const_iterator ModuleLineTable::CodedAt(uint32_t index) const {
    return std::lower_bound(coded_.begin(), coded_.end(), index);
}

bool ModuleLineTable::KeepsSecondOrder(uint32_t index, int32_t secondKey) const {
    // A record taking a key goes behind the records that have it: none may lie after it.
    if (secondKey == NoCode)
        return NoCodeFrom(index + 1) == 0;
    auto next = CodedAt(index);
    const bool afterOthers = next == coded_.begin() || Order(At(*(next - 1)).secondKey) <= Order(secondKey);
    if (next != coded_.end() && *next == index)
        ++next;
    return afterOthers && (next == coded_.end() || Order(secondKey) < Order(At(*next).secondKey));
}

bool ModuleLineTable::SetSecondKey(int32_t firstKey, int32_t secondKey) {
    const Position found = FindByFirstKey(firstKey);
    if (!found)
        return false;
    const uint32_t index = found.index;
    const int32_t before = At(index).secondKey;
    if (!secondChained_ && !KeepsSecondOrder(index, secondKey))
        ChainSecondKeys();
    if (secondChained_) {
        secondKeys_.Unlink(index, before);
        secondKeys_.Link(index, secondKey);
    } else {
        if (before != NoCode)
            coded_.erase(CodedAt(index));
        if (secondKey != NoCode)
            coded_.insert(CodedAt(index), index);
    }
    records_[index - 1].secondKey = secondKey;
    return true;
}

ModuleLineTable::Position ModuleLineTable::FindByFirstKey(int32_t key) const {
    uint32_t index = 0;
    if (firstChained_) {
        index = firstKeys_.First(key);
    } else {
        // The first record whose key is not below the key.
        uint32_t low = 1;
        uint32_t high = Count() + 1;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (Order(At(middle).firstKey) < Order(key))
                low = middle + 1;
            else
                high = middle;
        }
        index = low <= Count() && At(low).firstKey == key ? low : 0;
    }
    return index != 0 ? Position{this, index, false} : Position{};
}

ModuleLineTable::Position ModuleLineTable::FindBySecondKey(int32_t key) const {
    uint32_t index = 0;
    if (secondChained_) {
        index = secondKeys_.First(key);
    } else if (key == NoCode) {
        index = NoCodeFrom(1);
    } else {
        const auto found = std::lower_bound(coded_.begin(), coded_.end(), key, [this](uint32_t record, int32_t k) {
            return Order(At(record).secondKey) < Order(k);
        });
        index = found != coded_.end() && At(*found).secondKey == key ? *found : 0;
    }
    return index != 0 ? Position{this, index, true} : Position{};
}

uint32_t ModuleLineTable::NextBySecondKey(uint32_t index) const {
    if (secondChained_)
        return secondKeys_.Next(index);
    const int32_t key = At(index).secondKey;
    if (key == NoCode)
        return NoCodeFrom(index + 1);
    const auto next = CodedAt(index + 1);
    return next != coded_.end() && At(*next).secondKey == key ? *next : 0;
}

ModuleLineTable::Position ModuleLineTable::Next(const Position& position) const {
    if (!position || position.table != this)
        return {};
    const uint32_t index = position.index;
    uint32_t next = 0;
    if (position.secondChain)
        next = NextBySecondKey(index);
    else if (firstChained_)
        next = firstKeys_.Next(index);
    else if (index < Count() && At(index + 1).firstKey == At(index).firstKey)
        next = index + 1;
    return next != 0 ? Position{this, next, position.secondChain} : Position{};
}

void ModuleLineTable::Clear() {
    records_.clear();
    firstChained_ = false;
    secondChained_ = false;
    std::vector<uint32_t>().swap(coded_);
    firstKeys_.Clear();
    secondKeys_.Clear();
}

} // namespace qor
