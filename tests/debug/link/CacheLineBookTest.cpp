// The host's book of the QORCxxx code cache: which written words mark a line, and where the tag
// word of a line lies in each way.
#include "debug/link/CacheLineBook.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor {
namespace {

// Checks how CacheLineBook turns written words into dirty cache lines, how lines are cleaned
// again, and how tag addresses follow from line and way. CachingChip supplies traits for which
// marking takes effect, and DirtyLines reads the book back as a list to compare.
TargetLinkTraits CachingChip(uint32_t cachedLimit) {
    TargetLinkTraits traits;
    traits.familyId = monitor::FamilyQorCxxx;
    traits.codeMapping = static_cast<int>(CodeMapping::Cache);
    traits.cachedLimit = cachedLimit;
    return traits;
}

// Asks line by line from 0 up, so the result is in ascending order without duplicates, and
// expected lists must be written that way.
std::vector<uint32_t> DirtyLines(const CacheLineBook& book) {
    std::vector<uint32_t> lines;
    for (uint32_t line = 0; line < monitor::CacheLines; ++line) {
        if (book.Dirty(line))
            lines.push_back(line);
    }
    return lines;
}

TEST(CacheLineBook, MarksTheLinesOfCachedWordsOnACachingChipOnly) {
    // This chip and the next differ from a caching one in a single field, so either condition
    // alone must stop the marking.
    TargetLinkTraits notCached = CachingChip(0x40000);
    notCached.codeMapping = static_cast<int>(CodeMapping::Ram);
    TargetLinkTraits otherFamily = CachingChip(0x40000);
    otherFamily.familyId = monitor::FamilyQorB6xx;
    const uint32_t wrap = monitor::CacheLines * monitor::CacheLineWords;
    struct Case {
        const char* name;
        TargetLinkTraits traits;
        uint32_t address;
        size_t count;
        std::vector<uint32_t> lines;
    };
    const Case cases[] = {
        {"one word", CachingChip(0x40000), 0x0011, 1, {2}},
        {"a block over three lines", CachingChip(0x40000), 0x0007, 10, {0, 1, 2}},
        {"the lines repeat past the cache size", CachingChip(0x40000), wrap + 8, 1, {1}},
        {"words from the cached limit on", CachingChip(0x2000), 0x1FFF, 2, {(0x1FFF / 8) % monitor::CacheLines}},
        {"RAM code mapping", notCached, 0x0010, 1, {}},
        {"another family", otherFamily, 0x0010, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheLineBook book;
        book.Mark(c.traits, c.address, c.count);
        EXPECT_EQ(DirtyLines(book), c.lines);
    }
}

TEST(CacheLineBook, CleanedLinesAreNoLongerDirty) {
    CacheLineBook book;
    book.Mark(CachingChip(0x40000), 0, 24);
    book.Clean(1);
    EXPECT_EQ(DirtyLines(book), (std::vector<uint32_t>{0, 2}));
    book.CleanAll();
    EXPECT_TRUE(DirtyLines(book).empty());
}

TEST(CacheLineBook, LayoutKeepsAtMostFourWaysAndPlacesEachTagByWay) {
    CacheLineBook book;
    book.SetLayout(7, 0x08E81000, {0x7FBF, 0xBFCF, 0xDFEB, 0xF3F8});
    EXPECT_EQ(book.Ways(), monitor::MaxCacheWays);
    EXPECT_EQ(book.Tag(3), 0xF3F8);
    EXPECT_EQ(book.TagAddress(5, 0), 0x08E81005u);
    EXPECT_EQ(book.TagAddress(5, 2), 0x08E81005u + 2 * monitor::CacheWayStride);
    // A negative count is taken as no ways.
    book.SetLayout(-1, 0, {});
    EXPECT_EQ(book.Ways(), 0);
}

} // namespace
} // namespace qor
