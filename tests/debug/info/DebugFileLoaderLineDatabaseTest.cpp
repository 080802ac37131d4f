// The line database that the loader and the listing tables fill: its index arrays, address
// entries, the address ranges of a source file and the Wyx programs' slot tables.
#include "buildsys/LineDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor {
namespace {

// Find sorts the array when an add has left it unsorted, so adds stay cheap and may come in any
// order. A missing key, or an empty array, gives -1.
TEST(DebugFileLoaderLineDatabase, PairArrayFindsEveryKeyAfterAddsInAnyOrder) {
    PairArray pairs;
    EXPECT_EQ(pairs.Find(0), -1);
    // The key 7 comes twice with the same value, 15, so the check holds whichever of the two pairs
    // the search meets.
    const int32_t keys[] = {40, -3, 7, 1000, 0, 7};
    for (int32_t key : keys)
        pairs.Add(key, key * 2 + 1);
    EXPECT_FALSE(pairs.Sorted());
    for (int32_t key : keys)
        EXPECT_EQ(pairs.Find(key), key * 2 + 1) << key;
    EXPECT_TRUE(pairs.Sorted());
    EXPECT_EQ(pairs.Find(8), -1);
    pairs.Add(8, 1);
    EXPECT_FALSE(pairs.Sorted()); // an add after a search sorts again on the next search
    EXPECT_EQ(pairs.Find(8), 1);
    pairs.Clear();
    EXPECT_EQ(pairs.Find(8), -1);
}

// Addresses run from 1 to MaxAddress; a refused one must not make the table grow, so the count
// stays 0.
TEST(DebugFileLoaderLineDatabase, ListingLinesRefuseAddressesOutOfRange) {
    LineDatabase lines;
    EXPECT_FALSE(lines.SetListingLine(0, 5));
    EXPECT_FALSE(lines.SetListingLine(-1, 5));
    EXPECT_FALSE(lines.SetListingLine(LineDatabase::MaxAddress + 1, 5));
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_TRUE(lines.SetListingLine(3000, 17)); // beyond the first 1024 entries
    // The count is the highest address set plus one. The slots below it exist and read as zero,
    // and the first one past it, 3001, gives a null pointer.
    EXPECT_EQ(lines.Count(), 3001);
    EXPECT_EQ(lines.EntryAt(3000)->listingLine, 17);
    EXPECT_EQ(lines.EntryAt(2999)->listingLine, 0);
    EXPECT_EQ(lines.EntryAt(3001), nullptr);
    EXPECT_EQ(lines.ListingIndex().Find(17), 3000);

    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(lines.ListingIndex().Find(17), -1);
    // Setting 3000 again brings slot 2000 back within the count, which would show any value left
    // from before the Clear.
    EXPECT_TRUE(lines.SetListingLine(3000, 1));
    EXPECT_EQ(lines.EntryAt(2000)->listingLine, 0); // cleared entries start from zero again
}

// A Wyx table has slots 0 to 2047. A refused slot changes neither the count nor the index from
// line back to slot.
TEST(DebugFileLoaderLineDatabase, WyxTablesRefuseAddressesOutOfRange) {
    LineDatabase lines;
    WyxLineTable& algo = lines.FindOrAddModule("ALGO");
    EXPECT_FALSE(algo.SetLine(2048, 9));
    EXPECT_FALSE(algo.SetLine(-1, 9));
    EXPECT_EQ(algo.Count(), 0);
    EXPECT_EQ(algo.Index().Find(9), -1);
    EXPECT_TRUE(algo.SetLine(5, 9));
    EXPECT_TRUE(algo.SetLine(2047, 10));
    EXPECT_TRUE(algo.SetLine(3, 11)); // the count stays at the highest slot
    EXPECT_EQ(algo.Count(), 2048);
    EXPECT_EQ(algo.Line(5), 9);
    EXPECT_EQ(algo.Index().Find(10), 2047);

    // Comparing addresses shows that a second request gives the same table and not an equal copy.
    EXPECT_EQ(&lines.FindOrAddModule("ALGO"), &algo);
    EXPECT_NE(&lines.FindOrAddModule("algo"), &algo); // exact names make modules
    EXPECT_EQ(lines.FindModule("Algo"), &algo);       // the first one without case
    EXPECT_EQ(lines.FindModule("other"), nullptr);
    EXPECT_EQ(lines.Modules().size(), 2u);
}

TEST(DebugFileLoaderLineDatabase, SourceLinesPointEntriesAtTheirFile) {
    LineDatabase lines;
    LineSourceFile& main = lines.FindOrAddFile("/p/src/main.c", LineSourceFile::DebugFileKind);
    // The exact name, letter case included, decides whether a file is already there.
    EXPECT_EQ(&lines.FindOrAddFile("/p/src/main.c", 5), &main);
    EXPECT_NE(&lines.FindOrAddFile("/p/src/Main.c", 5), &main);
    EXPECT_TRUE(main.AddLine(0x403, 8));
    EXPECT_EQ(lines.EntryAt(0x403)->file, &main);
    EXPECT_EQ(lines.EntryAt(0x403)->sourceLine, 8);
    EXPECT_EQ(main.Index().Find(8), 0x403);
    EXPECT_FALSE(main.AddLine(LineDatabase::MaxAddress + 1, 9));

    // A file without a line database has nowhere to store entries, so AddLine refuses and the
    // entry at 0x403 keeps its old owner.
    LineSourceFile orphan("/p/x.c", 5, nullptr);
    EXPECT_FALSE(orphan.AddLine(0x403, 1));
    EXPECT_EQ(lines.EntryAt(0x403)->file, &main);
}

// Ranges are half open. An address joins the range below it when it lies at its end or one past
// it: after 0x403 the range ends at 0x404, so 0x405 still joins and makes the end 0x406. After
// 0x400 the end is 0x401, so 0x403 is too far and starts a range of its own.
TEST(DebugFileLoaderLineDatabase, AddressRangesJoinTwoWordInstructions) {
    struct Case {
        const char* what;
        std::vector<int32_t> addresses;
        std::vector<AddressRange> ranges;
    };
    const Case cases[] = {
        {"one word after another", {0x400, 0x401, 0x402}, {{0x400, 0x403}}},
        {"a two-word instruction between", {0x403, 0x405, 0x407}, {{0x403, 0x408}}},
        {"a gap of two words", {0x400, 0x403}, {{0x400, 0x401}, {0x403, 0x404}}},
        {"below the first range", {0x410, 0x400}, {{0x400, 0x401}, {0x410, 0x411}}},
        {"inside keeps the end", {0x400, 0x401, 0x402, 0x403, 0x401}, {{0x400, 0x404}}},
        {"one below joins the range above", {0x403, 0x404, 0x402}, {{0x402, 0x405}}},
        {"a gap narrowed", {0x400, 0x404, 0x402}, {{0x400, 0x403}, {0x404, 0x405}}},
        {"past the last", {0x400, 0x500}, {{0x400, 0x401}, {0x500, 0x501}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineDatabase lines;
        LineSourceFile& file = lines.FindOrAddFile("/p/a.s", 5);
        for (int32_t address : c.addresses)
            ASSERT_TRUE(file.AddLine(address, 1));
        // The sizes must agree before the loop below indexes both lists, so this check ends the
        // test on a mismatch.
        ASSERT_EQ(file.Ranges().size(), c.ranges.size());
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_EQ(file.Ranges()[i].start, c.ranges[i].start) << i;
            EXPECT_EQ(file.Ranges()[i].end, c.ranges[i].end) << i;
        }
    }
}

} // namespace
} // namespace qor
