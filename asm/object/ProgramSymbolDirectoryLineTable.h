// A module's line table: records of two keys (source line and code address, in one order or
// the other), each key's records in the order they took it. A listing adds its lines with
// rising source lines and rising addresses, lines without code (second key -1) among them, so
// while a side's keys keep that order its records need nothing beside the keys: the records of
// a first key lie side by side, found by a binary search; those of a second key by a search in
// the list of records with code, which code placed again splits into a few runs of rising
// addresses; a table of a few records, while its code lies in one run, finds them by a look at
// each record instead, and lists them once it grows or the run breaks (a program has thousands of
// small tables). The first record that breaks a side's order (or starts one run too many) chains
// that side (LineKeyIndex), so that adding a line then costs the same in the millionth line of
// a module as in its first, whatever the keys repeat. The tables of a directory's modules, filled
// one after another, keep their records side by side in one store: a module of a few lines (a
// file included again) then costs its records and no blocks of its own, and none at all when
// they are those of an earlier module (a guarded file skipped whole lists the same lines).
#pragma once
#include "asm/object/LineKeyIndex.h"
#include "common/BlockArray.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qor {

class ModuleLineTable {
public:
    // The buckets of each chained side's key index at first.
    static constexpr uint32_t Buckets = 389;
    static constexpr size_t FirstCapacity = 4;
    // Records come in blocks of at most this many, so a large module leaves no doubled block
    // half empty.
    static constexpr size_t LargestBlock = 8192;
    // A walk along a key index's chain longer than this grows its buckets (keys sharing a
    // bucket by their pattern).
    static constexpr uint32_t LongWalk = 16;
    // The second key of a line without code.
    static constexpr int32_t NoCode = -1;
    // Runs of rising addresses that the records with code may form before that side is chained.
    static constexpr size_t MaxCodeRuns = 32;
    // Records a table holds before it lists its records with code.
    static constexpr uint32_t UnlistedCodeLimit = 32;

    struct Record {
        int32_t firstKey = 0;
        int32_t secondKey = 0;
    };
    // A record found along one chain; index 0 is the empty position.
    struct Position {
        const ModuleLineTable* table = nullptr;
        uint32_t index = 0;
        bool secondChain = false;
        explicit operator bool() const { return index != 0; }
        const Record& Get() const { return table->At(index); }
    };

    // Where tables keep their records; records never move, so the millionth line is added as
    // cheaply as the first.
    using RecordStore = BlockArray<Record, FirstCapacity, LargestBlock>;

    // From its first record on, the table appends its records to the store, which outlives it;
    // once another table has appended after them, they move to a store of the table's own.
    void ShareStore(RecordStore& store) { store_ = &store; }

    // When the table's records equal the other's, neither has code or a chained side, and the
    // table's lie last in the store they share, the table drops them and reads the other's
    // until it changes (then it copies them). True when it does.
    bool ShareRecordsOf(const ModuleLineTable& other);
    // Whether neither table has sides and the two read the same records (or none): nothing
    // tells them apart.
    bool ReadsAsOneWith(const ModuleLineTable& other) const;
    // The table, empty, reads the records of one without sides until it changes.
    void ReadRecordsOf(const ModuleLineTable& other);

    // Records of a store, side by side from the index of the first on.
    struct Window {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    // The records of a table that is nothing but its own records in the store (no sides, none
    // read from another table), none for any other table and one without records: a table
    // reading that window then answers as this one does.
    std::optional<Window> OwnWindowIn(const RecordStore& store) const;
    // The table, empty, reads the window's records until it changes.
    void ReadWindow(RecordStore& store, Window window);

    // False (nothing changed) when duplicates are not allowed and the first key is present.
    bool Add(bool allowDuplicate, int32_t firstKey, int32_t secondKey) {
        // Most lines of a listing come in order, many without code (a run's warnings): such a
        // line only adds its record; a line whose code follows the last one's in a table that
        // lists its records with code adds its record and its place in that list.
        if (allowDuplicate && !firstChained_ && !secondChained_ && count_ != 0 &&
            Order(firstKey) >= Order(lastFirstKey_)) {
            if (secondKey == NoCode) {
                Append(Record{firstKey, secondKey});
                lastFirstKey_ = firstKey;
                return true;
            }
            if (codeListed_ && Order(secondKey) >= Order(sides_->lastCoded)) {
                Append(Record{firstKey, secondKey});
                lastFirstKey_ = firstKey;
                sides_->lastCoded = secondKey;
                sides_->coded.push_back(count_);
                return true;
            }
        }
        return AddInFull(allowDuplicate, firstKey, secondKey);
    }
    // The first record of the first key takes the second key; false when there is none.
    bool SetSecondKey(int32_t firstKey, int32_t secondKey);
    Position FindByFirstKey(int32_t key) const;
    Position FindBySecondKey(int32_t key) const;
    // The next record along the same chain (with the same key), or the empty position.
    Position Next(const Position& position) const;

    uint32_t Count() const { return count_; }
    // The record at a 1-based index.
    const Record& At(uint32_t index) const { return (*store_)[size_t{first_} + index - 1]; }
    void Clear();

private:
    // Inline in Add: it is most of what adding a listing line costs.
    [[gnu::always_inline]] void Append(const Record& record) {
        if (count_ == 0 && store_)
            first_ = static_cast<uint32_t>(store_->size());
        if (!store_ || borrowed_ || store_->size() != size_t{first_} + count_)
            MoveToOwnStore();
        store_->emplace_back(record);
        ++count_;
    }
    // A store, no sides, neither side chained.
    bool Plain() const;
    // The records go to a store of the table's own, made for it.
    void MoveToOwnStore();
    bool AddInFull(bool allowDuplicate, int32_t firstKey, int32_t secondKey);
    // Keys in order as unsigned numbers: a line without a source line (-1) listed after all
    // others keeps the first keys in order.
    static uint32_t Order(int32_t key) { return static_cast<uint32_t>(key); }
    // The first record at or after the index without code, 0 for none.
    uint32_t NoCodeFrom(uint32_t index) const;
    // Of a table whose records with code are not listed: the first record at or after the index
    // with the second key, 0 for none.
    uint32_t KeyFrom(uint32_t index, int32_t key) const;
    // Lists the records with code, all in one run.
    void ListCoded();
    // Where the record is, or would be, in the list of records with code.
    size_t CodedAt(uint32_t index) const;
    // The runs of the list of records with code: where each begins and ends, and the run of a
    // place in the list.
    size_t RunBegin(size_t run) const { return run == 0 ? 0 : Found().restarts[run - 1]; }
    size_t RunEnd(size_t run) const {
        return run < Found().restarts.size() ? Found().restarts[run] : Found().coded.size();
    }
    size_t RunOf(size_t position) const;
    // The first record with code that has the key, from the run on; 0 for none.
    uint32_t CodedFrom(size_t run, int32_t key) const;
    // The record leaves the list of records with code; runs left empty go.
    void EraseCoded(size_t position);
    // The record with code joins the list where it keeps the order; false when no place does.
    bool InsertCoded(uint32_t index, int32_t secondKey);
    // A record changes its second key in the lists; false (the lists spoilt) when that breaks
    // the side's order.
    bool MoveCoded(uint32_t index, int32_t before, int32_t after);
    uint32_t NextBySecondKey(uint32_t index) const;
    void ChainFirstKeys();
    void ChainSecondKeys();

    // What finds the records of a side beyond the record array, and the table's own store: made
    // when the records with code are listed, a side is chained or the records move, so that a
    // small module (a guarded include file met again, the few lines of a file between two
    // includes) carries only its records.
    struct Sides {
        // The records, once they left the shared store (MoveToOwnStore).
        std::unique_ptr<RecordStore> own;
        // In order: the records with code, by index and, within each run, by address.
        std::vector<uint32_t> coded;
        // Where each run after the first begins in coded.
        std::vector<size_t> restarts;
        // Made when a side is chained: most modules (an include file of a few lines) never
        // are, and a program may have thousands of them. First keys never change, so their
        // records never leave a chain.
        std::unique_ptr<LineKeyIndex> firstKeys;
        std::unique_ptr<LineKeyIndex> secondKeys;
        // The second key of the last record in coded, which each added line with code is
        // compared with; before the records with code are listed, a table of a few records
        // finds it among them (LastCodedKey).
        int32_t lastCoded = NoCode;
    };
    static const Sides NoSides;
    const Sides& Found() const { return sides_ ? *sides_ : NoSides; }
    Sides& Made() {
        if (!sides_)
            sides_ = std::make_unique<Sides>();
        return *sides_;
    }
    // The second key of the last record with code, NoCode for none.
    int32_t LastCodedKey() const;

    // The store the records lie in (a shared one or the table's own), from the index of the
    // first on.
    RecordStore* store_ = nullptr;
    std::unique_ptr<Sides> sides_;
    uint32_t first_ = 0;
    uint32_t count_ = 0;
    // The first key of the last record: each added line is compared with it.
    int32_t lastFirstKey_ = 0;
    // Bits in the last byte, which the module holding the table fills with its own fields.
    bool firstChained_ : 1 = false;
    bool secondChained_ : 1 = false;
    // The records read are another table's (ShareRecordsOf).
    bool borrowed_ : 1 = false;
    // The records with code are in Sides::coded and its runs; until then they form one run.
    bool codeListed_ : 1 = false;
    // A record was added with code, or took it: a table without skips its records when it
    // looks for an address.
    bool hasCode_ : 1 = false;
};

} // namespace qor
