// One record array; a side in order is searched in it, a chained side links its records.
#include "asm/object/ProgramSymbolDirectoryLineTable.h"

#include <algorithm>

namespace qor {

// Keeps records in one array in the order added and finds them by either key. Each side starts out
// relying on sorted keys: adding or changing a record tests that side's order, and the first break
// it cannot absorb moves the side to a LineKeyIndex, where it stays until Clear. Lookups and Next
// test the same flags, so a flag may be true only while the structure behind it in Sides exists.
// Indexes are 1-based and relative to first_, which lets 0 mean none and lets records move to
// another store without changing their index.
const ModuleLineTable::Sides ModuleLineTable::NoSides;

void ModuleLineTable::ChainFirstKeys() {
    // Records of one first key were added in index order: that is their chain.
    LineKeyIndex& keys = *(Made().firstKeys = std::make_unique<LineKeyIndex>(Buckets, LongWalk, false));
    for (uint32_t index = 1; index <= Count(); ++index)
        keys.Link(index, At(index).firstKey);
    firstChained_ = true;
}

void ModuleLineTable::ChainSecondKeys() {
    // While in order, each second key's records took it in index order.
    Sides& sides = Made();
    sides.secondKeys = std::make_unique<LineKeyIndex>(Buckets, LongWalk, true);
    for (uint32_t index = 1; index <= Count(); ++index)
        sides.secondKeys->Link(index, At(index).secondKey);
    // Swapping with an empty vector gives the memory back, which clear() would not. From here on
    // coded is empty, so secondChained_ has to be tested before the list is used.
    std::vector<uint32_t>().swap(sides.coded);
    sides.restarts.clear();
    secondChained_ = true;
}

// Copies through At, so store_ and first_ may change only after the loop. With no records the loop
// never runs, which is why Append can call this while store_ is still null. Making the sides also
// ends Plain(), so the table no longer takes part in sharing.
void ModuleLineTable::MoveToOwnStore() {
    auto own = std::make_unique<RecordStore>();
    for (uint32_t index = 1; index <= count_; ++index)
        own->emplace_back(At(index));
    store_ = own.get();
    Made().own = std::move(own);
    first_ = 0;
    borrowed_ = false;
}

bool ModuleLineTable::Plain() const {
    return store_ && !sides_ && !firstChained_ && !secondChained_;
}

bool ModuleLineTable::ReadsAsOneWith(const ModuleLineTable& other) const {
    return Plain() && other.Plain() && count_ == other.count_ &&
           (count_ == 0 || (store_ == other.store_ && first_ == other.first_));
}

void ModuleLineTable::ReadRecordsOf(const ModuleLineTable& other) {
    store_ = other.store_;
    first_ = other.first_;
    count_ = other.count_;
    lastFirstKey_ = other.lastFirstKey_;
    hasCode_ = other.hasCode_;
    // An empty table starts its records where the store ends, as any other.
    borrowed_ = count_ != 0;
}

std::optional<ModuleLineTable::Window> ModuleLineTable::OwnWindowIn(const RecordStore& store) const {
    if (!Plain() || store_ != &store || borrowed_ || count_ == 0)
        return std::nullopt;
    return Window{first_, count_};
}

void ModuleLineTable::ReadWindow(RecordStore& store, Window window) {
    store_ = &store;
    first_ = window.first;
    count_ = window.count;
    // At reads through store_ and first_, so both are set before this.
    lastFirstKey_ = count_ == 0 ? 0 : At(count_).firstKey;
    // A table without sides never had a record's code changed: it has code when a record has.
    hasCode_ = false;
    for (uint32_t index = 1; index <= count_ && !hasCode_; ++index)
        hasCode_ = At(index).secondKey != NoCode;
    borrowed_ = count_ != 0;
}

// The size test proves that the table's records end the store, so popping count_ of them removes
// no record behind or before them. With first_ 10, count_ 3 and a store of 13, the store shrinks
// to 10 and the table reads from the other's first_.
bool ModuleLineTable::ShareRecordsOf(const ModuleLineTable& other) {
    if (&other == this || count_ == 0 || count_ != other.count_ || store_ != other.store_ || borrowed_ || !Plain() ||
        !other.Plain() || store_->size() != size_t{first_} + count_)
        return false;
    for (uint32_t index = 1; index <= count_; ++index) {
        const Record& mine = At(index);
        const Record& theirs = other.At(index);
        if (mine.firstKey != theirs.firstKey || mine.secondKey != theirs.secondKey)
            return false;
    }
    for (uint32_t left = count_; left != 0; --left)
        store_->pop_back();
    first_ = other.first_;
    borrowed_ = true;
    return true;
}

bool ModuleLineTable::AddInFull(bool allowDuplicate, int32_t firstKey, int32_t secondKey) {
    // The duplicate test comes before any change, so a refused record leaves the table as it was.
    if (!allowDuplicate && FindByFirstKey(firstKey))
        return false;
    const uint32_t added = Count() + 1;
    // Keys compare as unsigned, so -1 is the highest: -1 after 500 keeps the order, 500 after -1
    // breaks it.
    if (!firstChained_ && added > 1 && Order(firstKey) < Order(lastFirstKey_))
        ChainFirstKeys();
    // The list is made while the records still form one run, before the breaking record is
    // appended. With codes 100, 200 and then 150, records 1 and 2 are listed here, the test below
    // starts a run at place 2, and record 3 joins the list after Append.
    if (!codeListed_ && secondKey != NoCode) {
        const bool many = added > UnlistedCodeLimit;
        const int32_t lastCoded = many ? NoCode : LastCodedKey();
        if (many || (lastCoded != NoCode && Order(secondKey) < Order(lastCoded)))
            ListCoded();
    }
    if (!secondChained_ && secondKey != NoCode && !Found().coded.empty() &&
        Order(secondKey) < Order(sides_->lastCoded)) {
        // Code placed again begins a run.
        if (Found().restarts.size() + 1 == MaxCodeRuns)
            ChainSecondKeys();
        else
            Made().restarts.push_back(Found().coded.size());
    }
    Append(Record{firstKey, secondKey});
    lastFirstKey_ = firstKey;
    if (secondKey != NoCode) {
        hasCode_ = true;
        if (codeListed_)
            sides_->lastCoded = secondKey;
    }
    // Chains made above end at the record before this one, so both cases, newly chained or chained
    // long ago, link it here.
    if (firstChained_)
        sides_->firstKeys->Link(added, firstKey);
    if (secondChained_)
        sides_->secondKeys->Link(added, secondKey);
    else if (secondKey != NoCode && codeListed_)
        Made().coded.push_back(added);
    return true;
}

void ModuleLineTable::ListCoded() {
    Sides& sides = Made();
    for (uint32_t index = 1; index <= Count(); ++index)
        if (At(index).secondKey != NoCode)
            sides.coded.push_back(index);
    // NoCode orders above every code, so after an empty list the first code fails the quick test
    // in Add and goes through AddInFull, which sets hasCode_.
    sides.lastCoded = sides.coded.empty() ? NoCode : At(sides.coded.back()).secondKey;
    codeListed_ = true;
}

int32_t ModuleLineTable::LastCodedKey() const {
    if (codeListed_)
        return sides_->lastCoded;
    // Records with code lie among the first UnlistedCodeLimit only, until they are listed.
    if (hasCode_)
        for (uint32_t index = std::min(Count(), UnlistedCodeLimit); index != 0; --index)
            if (At(index).secondKey != NoCode)
                return At(index).secondKey;
    return NoCode;
}

uint32_t ModuleLineTable::KeyFrom(uint32_t index, int32_t key) const {
    // A table without code has nothing to look at.
    if (!hasCode_)
        return 0;
    for (; index <= Count(); ++index)
        if (At(index).secondKey == key)
            return index;
    return 0;
}

uint32_t ModuleLineTable::NoCodeFrom(uint32_t index) const {
    for (; index <= Count(); ++index)
        if (At(index).secondKey == NoCode)
            return index;
    return 0;
}

// Indexes rise through the whole list, across runs, so one search is enough. A record beyond the
// last listed one gets the list's size.
size_t ModuleLineTable::CodedAt(uint32_t index) const {
    const std::vector<uint32_t>& coded = Found().coded;
    return static_cast<size_t>(std::lower_bound(coded.begin(), coded.end(), index) - coded.begin());
}

// Counts the starts at or before the place: with restarts 3 and 7, place 2 is in run 0, place 3 in
// run 1 and place 7 in run 2.
size_t ModuleLineTable::RunOf(size_t position) const {
    const std::vector<size_t>& restarts = Found().restarts;
    return static_cast<size_t>(std::upper_bound(restarts.begin(), restarts.end(), position) - restarts.begin());
}

// Codes rise only within a run, so each run gets its own binary search. Going through the runs in
// order makes the first hit the lowest index; a run past the last one gives 0.
uint32_t ModuleLineTable::CodedFrom(size_t run, int32_t key) const {
    const std::vector<uint32_t>& coded = Found().coded;
    for (; run <= Found().restarts.size(); ++run) {
        const auto end = coded.begin() + static_cast<std::ptrdiff_t>(RunEnd(run));
        const auto found =
            std::lower_bound(coded.begin() + static_cast<std::ptrdiff_t>(RunBegin(run)), end, key,
                             [this](uint32_t record, int32_t k) { return Order(At(record).secondKey) < Order(k); });
        if (found != end && At(*found).secondKey == key)
            return *found;
    }
    return 0;
}

void ModuleLineTable::EraseCoded(size_t position) {
    Sides& sides = Made();
    sides.coded.erase(sides.coded.begin() + static_cast<std::ptrdiff_t>(position));
    // Starts behind the erased record move back one; a run left empty goes.
    size_t previous = 0;
    size_t kept = 0;
    for (size_t start : sides.restarts) {
        if (start > position)
            --start;
        // With five records and restarts 2 and 3, erasing place 2 empties run 1: start 2 stays,
        // start 3 becomes 2 and is dropped as a repeat. A start equal to the size belonged to an
        // emptied last run.
        if (start == previous || start == sides.coded.size())
            continue;
        previous = start;
        sides.restarts[kept++] = start;
    }
    sides.restarts.resize(kept);
}

// Expects the record to be out of the list already, since its stored key is still the old one. The
// strict comparison with the next key puts it behind equal keys: between codes 300 and 400 it may
// take 300 or 350, but 400 is refused, because the later record took that first.
bool ModuleLineTable::InsertCoded(uint32_t index, int32_t secondKey) {
    const size_t position = CodedAt(index);
    const uint32_t key = Order(secondKey);
    Sides& sides = Made();
    std::vector<uint32_t>& coded = sides.coded;
    std::vector<size_t>& restarts = sides.restarts;
    const auto keyAt = [this, &coded](size_t at) { return Order(At(coded[at]).secondKey); };
    size_t run = 0;
    bool endsRun = false; // behind the last record of a run that a later run follows
    bool opensRun = false;
    if (coded.empty()) {
        run = 0;
    } else if (position > 0 && keyAt(position - 1) <= key &&
               (position == RunEnd(RunOf(position - 1)) || key < keyAt(position))) {
        run = RunOf(position - 1);
        endsRun = position == RunEnd(run);
    } else if (position < coded.size() && position == RunBegin(RunOf(position)) && key < keyAt(position)) {
        run = RunOf(position);
    } else if (position == coded.size() && restarts.size() + 1 < MaxCodeRuns) {
        run = restarts.size() + 1;
        opensRun = true;
    } else {
        return false;
    }
    // The record goes behind every record that has the key: none may lie in a later run.
    if (CodedFrom(run + 1, secondKey) != 0)
        return false;
    coded.insert(coded.begin() + static_cast<std::ptrdiff_t>(position), index);
    // A start equal to the place moves only when the record closes the run before it. When the
    // record becomes the first of its run, the start stays and now points at it.
    for (size_t& start : restarts)
        if (start > position || (endsRun && start == position))
            ++start;
    if (opensRun)
        restarts.push_back(position);
    return true;
}

bool ModuleLineTable::MoveCoded(uint32_t index, int32_t before, int32_t after) {
    // A record taking -1 goes behind the records without code: none may lie after it.
    if (after == NoCode && NoCodeFrom(index + 1) != 0)
        return false;
    // Taking the same code again also erases and inserts, as the record then goes behind the
    // others with that code.
    if (before != NoCode)
        EraseCoded(CodedAt(index));
    return after == NoCode || InsertCoded(index, after);
}

bool ModuleLineTable::SetSecondKey(int32_t firstKey, int32_t secondKey) {
    // The position holds an index, not an address, so it stays valid when the records move below.
    const Position found = FindByFirstKey(firstKey);
    if (!found)
        return false;
    // The records it reads are another table's too.
    if (borrowed_)
        MoveToOwnStore();
    if (!codeListed_)
        ListCoded();
    const uint32_t index = found.index;
    const int32_t before = At(index).secondKey;
    // Chaining reads the records only, so lists left spoilt by a failed move do no harm.
    if (!secondChained_ && !MoveCoded(index, before, secondKey))
        ChainSecondKeys();
    // A chain just made holds the record under its old key, because the store is written only
    // after this; Unlink therefore needs the old key in both cases.
    if (secondChained_) {
        sides_->secondKeys->Unlink(index, before);
        sides_->secondKeys->Link(index, secondKey);
    }
    (*store_)[size_t{first_} + index - 1].secondKey = secondKey;
    if (secondKey != NoCode)
        hasCode_ = true;
    // The change may have added, removed or altered the last listed record, so its key is read
    // again, after the write.
    if (!Found().coded.empty())
        sides_->lastCoded = At(Found().coded.back()).secondKey;
    return true;
}

ModuleLineTable::Position ModuleLineTable::FindByFirstKey(int32_t key) const {
    uint32_t index = 0;
    if (firstChained_) {
        index = sides_->firstKeys->First(key);
    } else {
        // The first record whose key is not below the key.
        uint32_t low = 1;
        // The range ends one past the last record, which stands for not found. An empty table
        // skips the loop and fails the test on low, so it never reads a store.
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

// The chain is asked first because chaining empties the list, and -1 before the list because
// records without code are not in it.
ModuleLineTable::Position ModuleLineTable::FindBySecondKey(int32_t key) const {
    uint32_t index = 0;
    if (secondChained_) {
        index = sides_->secondKeys->First(key);
    } else if (key == NoCode) {
        index = NoCodeFrom(1);
    } else if (!codeListed_) {
        index = KeyFrom(1, key);
    } else {
        index = CodedFrom(0, key);
    }
    return index != 0 ? Position{this, index, true} : Position{};
}

uint32_t ModuleLineTable::NextBySecondKey(uint32_t index) const {
    if (secondChained_)
        return sides_->secondKeys->Next(index);
    const int32_t key = At(index).secondKey;
    if (key == NoCode)
        return NoCodeFrom(index + 1);
    if (!codeListed_)
        return KeyFrom(index + 1, key);
    // Equal codes are neighbours within a run, so one look ahead is enough before later runs are
    // searched. With codes 10, 20, 20, 10, record 2 leads to 3 by its neighbour, and record 1 to 4
    // through the next run.
    const size_t position = CodedAt(index);
    const size_t run = RunOf(position);
    if (position + 1 < RunEnd(run) && At(Found().coded[position + 1]).secondKey == key)
        return Found().coded[position + 1];
    return CodedFrom(run + 1, key);
}

ModuleLineTable::Position ModuleLineTable::Next(const Position& position) const {
    if (!position || position.table != this)
        return {};
    const uint32_t index = position.index;
    uint32_t next = 0;
    if (position.secondChain)
        next = NextBySecondKey(index);
    else if (firstChained_)
        next = sides_->firstKeys->Next(index);
    else if (index < Count() && At(index + 1).firstKey == At(index).firstKey)
        next = index + 1;
    return next != 0 ? Position{this, next, position.secondChain} : Position{};
}

void ModuleLineTable::Clear() {
    // Records left in a shared store stay there unread until the store is emptied; the table's
    // own store goes with its sides, and the next record makes a new one.
    if (sides_ && sides_->own)
        store_ = nullptr;
    first_ = 0;
    count_ = 0;
    borrowed_ = false;
    codeListed_ = false;
    firstChained_ = false;
    secondChained_ = false;
    hasCode_ = false;
    lastFirstKey_ = 0;
    // Goes last: store_ may have pointed into it, and the flags that promise its contents are
    // already down.
    sides_.reset();
}

} // namespace qor
