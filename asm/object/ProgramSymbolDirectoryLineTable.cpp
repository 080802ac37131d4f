// One record array; each key's chain runs through it by 1-based indexes.
#include "asm/object/ProgramSymbolDirectoryLineTable.h"

namespace qor {

bool ModuleLineTable::Add(bool allowDuplicate, int32_t firstKey, int32_t secondKey) {
    LineKeyIndex::Run& run = firstKeys_.FindOrAdd(firstKey);
    if (run.first != 0 && !allowDuplicate)
        return false;
    records_.emplace_back(Record{0, firstKey, 0, secondKey, 0});
    const uint32_t added = Count();
    if (run.first == 0)
        run.first = added;
    else
        Mutable(run.last).nextFirst = added;
    run.last = added;
    LinkSecond(added);
    return true;
}

void ModuleLineTable::LinkSecond(uint32_t index) {
    LineKeyIndex::Run& run = secondKeys_.FindOrAdd(At(index).secondKey);
    Record& record = Mutable(index);
    record.nextSecond = 0;
    record.previousSecond = run.last;
    if (run.first == 0)
        run.first = index;
    else
        Mutable(run.last).nextSecond = index;
    run.last = index;
}

void ModuleLineTable::UnlinkSecond(uint32_t index) {
    LineKeyIndex::Run* run = secondKeys_.Find(At(index).secondKey);
    if (!run)
        return;
    const Record& record = At(index);
    if (record.previousSecond != 0)
        Mutable(record.previousSecond).nextSecond = record.nextSecond;
    else
        run->first = record.nextSecond;
    if (record.nextSecond != 0)
        Mutable(record.nextSecond).previousSecond = record.previousSecond;
    else
        run->last = record.previousSecond;
}

bool ModuleLineTable::SetSecondKey(int32_t firstKey, int32_t secondKey) {
    const Position found = FindByFirstKey(firstKey);
    if (!found)
        return false;
    UnlinkSecond(found.index);
    Mutable(found.index).secondKey = secondKey;
    LinkSecond(found.index);
    return true;
}

ModuleLineTable::Position ModuleLineTable::FindByFirstKey(int32_t key) const {
    const LineKeyIndex::Run* run = firstKeys_.Find(key);
    return run && run->first != 0 ? Position{this, run->first, false} : Position{};
}

ModuleLineTable::Position ModuleLineTable::FindBySecondKey(int32_t key) const {
    const LineKeyIndex::Run* run = secondKeys_.Find(key);
    return run && run->first != 0 ? Position{this, run->first, true} : Position{};
}

ModuleLineTable::Position ModuleLineTable::Next(const Position& position) const {
    if (!position || position.table != this)
        return {};
    const Record& record = At(position.index);
    const uint32_t next = position.secondChain ? record.nextSecond : record.nextFirst;
    return next != 0 ? Position{this, next, position.secondChain} : Position{};
}

void ModuleLineTable::Clear() {
    records_.clear();
    firstKeys_.Clear();
    secondKeys_.Clear();
}

} // namespace qor
