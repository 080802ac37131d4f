// A module's line table against a plain model of it: records in listing order, each key's
// records in the order they took the key. Listings add lines with rising keys; the cases also
// break that order in each way a table meets (keys going back, an address a later line has, a
// line taking -1 before later lines without code), before and after the order is broken.
#include "asm/object/ProgramSymbolDirectoryLineTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qor {
namespace {

// The table as plain records: a key's chain is its records in the order they took the key.
class ModelTable {
public:
    bool Add(bool allowDuplicate, int32_t firstKey, int32_t secondKey) {
        if (!allowDuplicate && !ByFirstKey(firstKey).empty())
            return false;
        records_.push_back(Record{firstKey, secondKey, clock_++});
        return true;
    }
    bool SetSecondKey(int32_t firstKey, int32_t secondKey) {
        const std::vector<uint32_t> records = ByFirstKey(firstKey);
        if (records.empty())
            return false;
        Record& record = records_[records.front() - 1];
        record.secondKey = secondKey;
        record.taken = clock_++;
        return true;
    }
    std::vector<uint32_t> ByFirstKey(int32_t key) const {
        std::vector<uint32_t> found;
        for (uint32_t i = 0; i < records_.size(); ++i)
            if (records_[i].firstKey == key)
                found.push_back(i + 1);
        return found;
    }
    std::vector<uint32_t> BySecondKey(int32_t key) const {
        std::vector<uint32_t> found;
        for (uint32_t i = 0; i < records_.size(); ++i)
            if (records_[i].secondKey == key)
                found.push_back(i + 1);
        std::sort(found.begin(), found.end(),
                  [this](uint32_t a, uint32_t b) { return records_[a - 1].taken < records_[b - 1].taken; });
        return found;
    }
    size_t Count() const { return records_.size(); }
    int32_t FirstKeyAt(uint32_t index) const { return records_[index - 1].firstKey; }
    int32_t SecondKeyAt(uint32_t index) const { return records_[index - 1].secondKey; }

private:
    struct Record {
        int32_t firstKey;
        int32_t secondKey;
        uint64_t taken;
    };
    std::vector<Record> records_;
    uint64_t clock_ = 0;
};

std::vector<uint32_t> Chain(const ModuleLineTable& table, ModuleLineTable::Position position) {
    std::vector<uint32_t> chain;
    for (; position; position = table.Next(position))
        chain.push_back(position.index);
    return chain;
}

void ExpectSame(const ModuleLineTable& table, const ModelTable& model, const std::string& where) {
    ASSERT_EQ(table.Count(), model.Count()) << where;
    std::set<int32_t> keys{-1, 0, 1, 99999};
    for (uint32_t i = 1; i <= table.Count(); ++i) {
        ASSERT_EQ(table.At(i).firstKey, model.FirstKeyAt(i)) << where << " record " << i;
        ASSERT_EQ(table.At(i).secondKey, model.SecondKeyAt(i)) << where << " record " << i;
        keys.insert({model.FirstKeyAt(i), model.FirstKeyAt(i) + 1, model.SecondKeyAt(i), model.SecondKeyAt(i) - 1});
    }
    for (int32_t key : keys) {
        EXPECT_EQ(Chain(table, table.FindByFirstKey(key)), model.ByFirstKey(key)) << where << " first key " << key;
        EXPECT_EQ(Chain(table, table.FindBySecondKey(key)), model.BySecondKey(key)) << where << " second key " << key;
    }
}

enum class LineTableStep { Add, AddUnique, Set };
struct Op {
    LineTableStep step;
    int32_t firstKey;
    int32_t secondKey;
};

struct LineTableCase {
    const char* name;
    std::vector<Op> ops;
};

std::vector<Op> ListingOps(int32_t lines) {
    // Lines with code at rising addresses, lines without code, and lines of several records.
    std::vector<Op> ops;
    int32_t address = 0x10;
    for (int32_t line = 0; line < lines; ++line) {
        ops.push_back(Op{LineTableStep::Add, line, line % 4 == 0 ? -1 : address++});
        if (line % 7 == 0)
            ops.push_back(Op{LineTableStep::Add, line, -1});
        if (line % 11 == 0)
            ops.push_back(Op{LineTableStep::Add, line, address++});
    }
    return ops;
}

std::vector<Op> PlacedAgain(int32_t times) {
    // The same code placed again and again, each time a run of its own.
    std::vector<Op> ops;
    for (int32_t time = 0; time < times; ++time)
        for (int32_t line = 0; line < 3; ++line)
            ops.push_back(Op{LineTableStep::Add, time * 3 + line, line == 1 ? -1 : 0x10 + line});
    return ops;
}

std::vector<Op> Then(std::vector<Op> ops, const std::vector<Op>& more) {
    ops.insert(ops.end(), more.begin(), more.end());
    return ops;
}

std::vector<LineTableCase> Cases() {
    constexpr LineTableStep A = LineTableStep::Add;
    constexpr LineTableStep U = LineTableStep::AddUnique;
    constexpr LineTableStep S = LineTableStep::Set;
    const std::vector<LineTableCase> cases{
        {"listing in order, unsourced lines last",
         Then(ListingOps(40), {{U, 12, 5}, {U, 40, 0x500}, {A, -1, -1}, {A, -1, -1}, {A, 41, 0x600}})},
        {"invocation lines take the next address",
         {{A, 1, -1}, {A, 2, 0x10}, {A, 3, -1}, {S, 3, 0x11}, {A, 4, 0x12}, {A, 5, -1}, {S, 5, 0x12}, {A, 6, -1}}},
        {"a line takes the address of a later line",
         {{A, 1, 0x10}, {A, 2, -1}, {A, 3, 0x20}, {S, 2, 0x20}, {A, 4, 0x20}}},
        {"a line takes an address below an earlier one", {{A, 1, 0x10}, {A, 2, -1}, {A, 3, 0x20}, {S, 3, 0x8}}},
        {"a line loses its code before later lines without code",
         {{A, 1, -1}, {A, 2, 0x10}, {A, 3, -1}, {S, 2, -1}, {A, 4, -1}, {A, 5, 0x11}}},
        {"the last line without code loses it and takes it again", {{A, 1, -1}, {A, 2, -1}, {S, 2, -1}, {S, 1, -1}}},
        {"a line takes its own address again", {{A, 1, 0x10}, {A, 2, 0x10}, {S, 1, 0x10}, {S, 2, 0x10}}},
        {"code placed again", {{A, 1, 0x10}, {A, 2, 0x11}, {A, 3, 0x10}, {A, 4, 0x11}, {S, 3, -1}}},
        {"lines move between runs of code placed again",
         {{A, 1, 0x10},
          {A, 2, 0x20},
          {A, 3, -1},
          {A, 4, 0x10},
          {A, 5, 0x15},
          {A, 6, -1},
          {A, 7, 0x12},
          {S, 3, 0x21},
          {S, 6, 0x05},
          {S, 4, -1},
          {S, 5, -1},
          {A, 8, 0x11},
          {S, 1, 0x11},
          {S, 2, 0x12},
          {A, 9, 0x12}}},
        {"the last line with code opens a run",
         {{A, 1, 0x10}, {A, 2, 0x20}, {A, 3, -1}, {S, 3, 0x05}, {A, 4, 0x06}, {A, 5, 0x05}, {S, 4, 0x05}}},
        {"a line takes an address that a later run has", {{A, 1, 0x10}, {A, 2, -1}, {A, 3, 0x08}, {S, 2, 0x08}}},
        {"more runs than the list keeps", Then(PlacedAgain(40), {{S, 4, 0x11}, {A, 200, 0x10}})},
        {"source lines going back",
         {{A, 5, 0x10}, {A, 6, 0x11}, {A, 3, 0x12}, {A, 5, -1}, {U, 3, 0}, {U, 4, 0}, {S, 5, 0x13}}},
        {"an unsourced line among sourced ones", {{A, 1, 0x10}, {A, -1, -1}, {A, 2, 0x11}, {A, -1, 0x12}, {U, -1, 0}}},
        {"negative keys", {{A, -384, -1}, {A, -5, -7}, {A, 3, -2}, {S, -384, -7}, {A, 4, -7}}},
        {"a long listing broken at its end",
         Then(ListingOps(3000), {{S, 2999, 0x12}, {A, 17, 0x40}, {S, 1500, -1}, {A, 3001, -1}, {S, 17, 0x41}})},
    };
    return cases;
}

// Applies the case's steps to the table and the model alike, comparing them after each; a
// neighbour sharing the table's store adds a record of its own after the step of that number.
// The model, when asked for, is left as the table should be.
void Replay(ModuleLineTable& table, const LineTableCase& c, ModuleLineTable* neighbour = nullptr,
            size_t neighbourStep = 0, ModelTable* result = nullptr) {
    ModelTable model;
    for (size_t i = 0; i < c.ops.size(); ++i) {
        const Op& op = c.ops[i];
        const bool done = op.step == LineTableStep::Set
                              ? table.SetSecondKey(op.firstKey, op.secondKey)
                              : table.Add(op.step == LineTableStep::Add, op.firstKey, op.secondKey);
        const bool expected = op.step == LineTableStep::Set
                                  ? model.SetSecondKey(op.firstKey, op.secondKey)
                                  : model.Add(op.step == LineTableStep::Add, op.firstKey, op.secondKey);
        const std::string where = std::string(c.name) + ", step " + std::to_string(i);
        ASSERT_EQ(done, expected) << where;
        if (neighbour && i == neighbourStep)
            neighbour->Add(true, 77, 0x77);
        if (c.ops.size() < 100 || i + 8 > c.ops.size())
            ExpectSame(table, model, where);
    }
    if (result)
        *result = model;
}

TEST(ModuleLineTable, ChainsMatchTheOrderKeysWereTaken) {
    for (const LineTableCase& c : Cases()) {
        ModuleLineTable table;
        Replay(table, c);
        table.Clear();
        EXPECT_EQ(table.Count(), 0u) << c.name;
        EXPECT_FALSE(table.FindBySecondKey(-1)) << c.name;
        EXPECT_TRUE(table.Add(false, 7, 0x70)) << c.name;
        EXPECT_EQ(table.FindBySecondKey(0x70).index, 1u) << c.name;
    }
}

// A store shared as a directory's modules share it: a table with one record, then the table to
// test, which starts empty behind it.
struct TableAfterAnother {
    TableAfterAnother() {
        before.ShareStore(store);
        before.Add(true, 1, 0x1);
        table.ShareStore(store);
    }
    ModuleLineTable::RecordStore store;
    ModuleLineTable before;
    ModuleLineTable table;
};

// Tables sharing a store, as a directory's modules do: one filled after the other, or one whose
// neighbour appends behind its records before it is full, which moves them to a store of its own.
TEST(ModuleLineTable, TablesSharingAStoreKeepTheirOwnRecords) {
    for (const LineTableCase& c : Cases()) {
        TableAfterAnother tables;
        ModuleLineTable::RecordStore& store = tables.store;
        const ModuleLineTable& before = tables.before;
        ModuleLineTable& table = tables.table;
        ModuleLineTable neighbour;
        neighbour.ShareStore(store);
        Replay(table, c, &neighbour, c.ops.size() / 2);
        ModuleLineTable after;
        after.ShareStore(store);
        EXPECT_TRUE(after.Add(false, 9, 0x90)) << c.name;
        neighbour.Add(true, 78, 0x78);
        const std::vector<std::vector<int32_t>> expected{{1, 0x1}, {77, 0x77, 78, 0x78}, {9, 0x90}};
        const ModuleLineTable* others[] = {&before, &neighbour, &after};
        for (size_t t = 0; t < 3; ++t) {
            std::vector<int32_t> keys;
            for (uint32_t i = 1; i <= others[t]->Count(); ++i)
                keys.insert(keys.end(), {others[t]->At(i).firstKey, others[t]->At(i).secondKey});
            EXPECT_EQ(keys, expected[t]) << c.name << ", table " << t;
        }
        EXPECT_EQ(after.FindBySecondKey(0x90).index, 1u) << c.name;
        EXPECT_EQ(Chain(neighbour, neighbour.FindByFirstKey(78)), std::vector<uint32_t>{2}) << c.name;
        // Emptied, the table that moved to a store of its own fills a new one and leaves the
        // shared store alone.
        const size_t shared = store.size();
        neighbour.Clear();
        EXPECT_TRUE(neighbour.Add(false, 5, 0x50)) << c.name;
        EXPECT_EQ(neighbour.Count(), 1u) << c.name;
        EXPECT_EQ(neighbour.At(1).secondKey, 0x50) << c.name;
        EXPECT_EQ(neighbour.FindBySecondKey(0x50).index, 1u) << c.name;
        EXPECT_EQ(store.size(), shared) << c.name;
        EXPECT_EQ(after.At(1).secondKey, 0x90) << c.name;
    }
}

// A table that is nothing but its own records in a shared store gives a window on them: a table
// reading it answers alike and copies the records before it changes. Only a table whose lines
// came in order, few with code, keeps nothing beside its records; a table reading another's
// records, an empty one, and one asked about another store give none.
TEST(ModuleLineTable, WindowOnATablesOwnRecords) {
    std::vector<LineTableCase> cases = Cases();
    cases.push_back(LineTableCase{"a few lines in order",
                                  {{LineTableStep::Add, 1, -1},
                                   {LineTableStep::Add, 2, 0x10},
                                   {LineTableStep::Add, 2, -1},
                                   {LineTableStep::Add, 5, 0x11}}});
    size_t windows = 0;
    for (const LineTableCase& c : cases) {
        TableAfterAnother tables;
        ModuleLineTable::RecordStore& store = tables.store;
        const ModuleLineTable& before = tables.before;
        ModuleLineTable& table = tables.table;
        ModelTable model;
        Replay(table, c, nullptr, 0, &model);
        ModuleLineTable::RecordStore other;
        EXPECT_FALSE(table.OwnWindowIn(other)) << c.name;
        const std::optional<ModuleLineTable::Window> window = table.OwnWindowIn(store);
        if (!window)
            continue;
        ++windows;
        ModuleLineTable reader;
        reader.ReadWindow(store, *window);
        ExpectSame(reader, model, c.name);
        EXPECT_FALSE(reader.OwnWindowIn(store)) << c.name;
        ModelTable changed = model;
        changed.Add(true, 9, 0x90);
        changed.SetSecondKey(2, 0x12);
        EXPECT_TRUE(reader.Add(true, 9, 0x90)) << c.name;
        EXPECT_TRUE(reader.SetSecondKey(2, 0x12)) << c.name;
        ExpectSame(reader, changed, std::string(c.name) + ", changed");
        ExpectSame(table, model, std::string(c.name) + ", left alone");
        EXPECT_EQ(before.At(1).secondKey, 0x1) << c.name;

        ModuleLineTable same;
        same.ShareStore(store);
        for (uint32_t i = 1; i <= table.Count(); ++i)
            same.Add(true, table.At(i).firstKey, table.At(i).secondKey);
        ASSERT_TRUE(same.ShareRecordsOf(table)) << c.name;
        EXPECT_FALSE(same.OwnWindowIn(store)) << c.name;
        same.Clear();
        EXPECT_FALSE(same.OwnWindowIn(store)) << c.name;
    }
    EXPECT_EQ(windows, 1u);
}

} // namespace
} // namespace qor
