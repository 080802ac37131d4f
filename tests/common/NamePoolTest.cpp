#include "common/NamePool.h"
#include "common/StringHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qor {
namespace {

constexpr uint32_t NoModulo = 0xFFFFFFFFu; // above every hash value

TEST(StringHash, Values) {
    EXPECT_EQ(StringHash("", NoModulo), 0u);
    EXPECT_EQ(StringHash("A", NoModulo), 0x41u << 17);
    EXPECT_EQ(StringHash("AB", NoModulo), (0x41u << 17) * 16 + 0x42);
    // The third character pushes the top bits out; they fold back into bits 7-4.
    EXPECT_EQ(StringHash("ABC", NoModulo), 0x020004E3u);
    EXPECT_EQ(StringHash(std::string(5000, '\xFF'), NoModulo) >> 28, 0u);

    EXPECT_EQ(StringHashNoCase("abc", NoModulo), StringHashNoCase("ABC", NoModulo));
    EXPECT_NE(StringHash("abc", NoModulo), StringHash("ABC", NoModulo));
    EXPECT_EQ(StringHashNoCase("1", NoModulo), 0x11u << 17); // not only letters fold

    EXPECT_EQ(SymbolHash("ABC"), 0x020004E3u % 997);
    EXPECT_EQ(SymbolHashNoCase("abc"), 0x020004E3u % 997);
    EXPECT_EQ(StringHash("ABC", 0), 0u);
}

TEST(NamePool, InternByCase) {
    NamePool pool;
    const char* name = pool.Intern("Name", false);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "name");
    EXPECT_EQ(pool.Intern("NAME", false), name);
    EXPECT_EQ(pool.Intern("name", false), name);

    const char* upper = pool.Intern("NAME", true);
    const char* mixed = pool.Intern("Name", true);
    EXPECT_STREQ(upper, "NAME");
    EXPECT_STREQ(mixed, "Name");
    EXPECT_NE(upper, mixed);
    EXPECT_EQ(pool.Intern("Name", true), mixed);

    // Only ASCII letters fold; other bytes are data.
    EXPECT_STREQ(pool.Intern("\xC4X", false), "\xC4x");
    EXPECT_NE(pool.Intern("\xE4", false), pool.Intern("\xC4", false));

    // A name ends at its first zero byte.
    EXPECT_EQ(pool.Intern(std::string("Name\0tail", 9), true), mixed);
    EXPECT_STREQ(pool.Intern("", true), "");
}

TEST(NamePool, ChainsStayAscending) {
    std::map<uint32_t, std::vector<std::string>> byBucket;
    for (int k = 0; k < 5000; ++k) {
        const std::string name = "sym" + std::to_string(k);
        byBucket[SymbolHash(name)].push_back(name);
    }
    auto fullest = std::max_element(byBucket.begin(), byBucket.end(),
                                    [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    ASSERT_GE(fullest->second.size(), 3u);

    NamePool pool;
    std::vector<std::string> names = fullest->second;
    std::reverse(names.begin(), names.end());
    std::vector<const char*> stored;
    for (const auto& n : names)
        stored.push_back(pool.Intern(n, true));

    std::vector<std::string> visited;
    pool.ForEachInBucket(fullest->first, [&](const char* text) { visited.push_back(text); });
    std::sort(names.begin(), names.end());
    EXPECT_EQ(visited, names);

    // Pointers stay put while the pool grows.
    for (int k = 0; k < 5000; ++k)
        pool.Intern("other" + std::to_string(k), true);
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(pool.Intern(stored[i], true), stored[i]);
}

TEST(NamePool, AllocSizesBlocksAndLarge) {
    NamePool pool;
    auto* a = static_cast<unsigned char*>(pool.Alloc(1));
    auto* b = static_cast<unsigned char*>(pool.Alloc(1));
    EXPECT_EQ(a - b, static_cast<std::ptrdiff_t>(NamePool::Alignment)); // taken from the end down
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % NamePool::Alignment, 0u);
    EXPECT_EQ(pool.BlockCount(), 1u);

    auto* whole = static_cast<unsigned char*>(pool.Alloc(4096));
    EXPECT_EQ(pool.BlockCount(), 2u);
    EXPECT_EQ(pool.LargeAllocationCount(), 0u);

    void* large = pool.Alloc(4097);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(pool.LargeAllocationCount(), 1u);
    std::memset(large, 0x5A, 4097);

    std::memset(whole, 0x5A, 4096);
    pool.Reset();
    EXPECT_EQ(pool.BlockCount(), 2u);
    EXPECT_EQ(pool.LargeAllocationCount(), 0u);
    // The reset blocks serve again, zero-filled, newest first.
    auto* again = static_cast<unsigned char*>(pool.Alloc(8));
    EXPECT_EQ(again, whole + 4088);
    EXPECT_EQ(std::count(whole, whole + 4096, 0), 4096);
    EXPECT_EQ(pool.BlockCount(), 2u);

    EXPECT_EQ(pool.Alloc(SIZE_MAX), nullptr);
    EXPECT_EQ(pool.Alloc(SIZE_MAX - 8), nullptr);
}

TEST(NamePool, ResetEmptiesNamesAndLongNamesWork) {
    NamePool pool;
    const std::string longName(10000, 'q');
    const char* stored = pool.Intern(longName, true);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored), longName);
    EXPECT_EQ(pool.LargeAllocationCount(), 1u);
    EXPECT_EQ(pool.Intern(longName, true), stored);

    pool.Intern("kept", true);
    pool.Reset();
    int count = 0;
    for (uint32_t bucket = 0; bucket < SymbolHashBuckets; ++bucket)
        pool.ForEachInBucket(bucket, [&](const char*) { ++count; });
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(pool.Intern("kept", true), "kept");
}

} // namespace
} // namespace qor
