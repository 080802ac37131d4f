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

// Names on both sides of the hash's eight-byte steps, in both modes, with bytes whose low seven
// bits are capitals (they are data, never folded).
TEST(NamePool, CaseFoldingAtEveryLength) {
    NamePool pool;
    for (size_t length = 1; length <= 24; ++length) {
        std::string lower(length, 'q');
        lower[length - 1] = 'z';
        std::string upper = lower;
        for (char& c : upper)
            c = static_cast<char>(c - 32);
        const char* folded = pool.Intern(upper, false);
        ASSERT_NE(folded, nullptr);
        EXPECT_STREQ(folded, lower.c_str()) << length;
        EXPECT_EQ(pool.Intern(lower, false), folded) << length;
        EXPECT_NE(pool.Intern(upper, true), pool.Intern(lower, true)) << length;

        std::string high = lower;
        high[length - 1] = '\xDA'; // 'Z' with the top bit set
        std::string otherHigh = lower;
        otherHigh[length - 1] = '\xFA';
        EXPECT_STREQ(pool.Intern(high, false), high.c_str()) << length;
        EXPECT_NE(pool.Intern(high, false), pool.Intern(otherHigh, false)) << length;
        // '@' and '[' sit just outside the capitals.
        for (const char edge : {'@', '['}) {
            std::string name = lower;
            name[0] = edge;
            EXPECT_STREQ(pool.Intern(name, false), name.c_str()) << length;
        }
    }
}

// Enough names to grow the table many times: every pointer stays put, every name is found
// again, each is stored once, and the texts fill the blocks without gaps worth a block.
TEST(NamePool, GrowsWithoutMovingNames) {
    NamePool pool;
    constexpr int Count = 50000;
    std::vector<const char*> stored;
    size_t textBytes = 0;
    for (int k = 0; k < Count; ++k) {
        const std::string name = "sym" + std::to_string(k);
        stored.push_back(pool.Intern(name, true));
        ASSERT_NE(stored.back(), nullptr);
        textBytes += (name.size() + 1 + 7) / 8 * 8;
    }
    EXPECT_EQ(pool.NameCount(), static_cast<size_t>(Count));
    for (int k = 0; k < Count; ++k) {
        EXPECT_EQ(pool.Intern("sym" + std::to_string(k), true), stored[k]);
        EXPECT_STREQ(stored[k], ("sym" + std::to_string(k)).c_str());
    }
    EXPECT_EQ(pool.NameCount(), static_cast<size_t>(Count));

    std::map<std::string, int> visited;
    pool.ForEachName([&](const char* text) { ++visited[text]; });
    EXPECT_EQ(visited.size(), static_cast<size_t>(Count));
    EXPECT_TRUE(std::all_of(visited.begin(), visited.end(), [](const auto& v) { return v.second == 1; }));
    EXPECT_LE(pool.BlockCount(), textBytes / NamePool::BlockSize + 2);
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
    pool.ForEachName([&](const char*) { ++count; });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pool.NameCount(), 0u);
    EXPECT_STREQ(pool.Intern("kept", true), "kept");
}

} // namespace
} // namespace qor
