/*
 * Checks the recently used lists, which keep texts newest first with a few numbers beside each.
 * Touch looks for a text without regard to case among the most recent entries and moves a match to
 * the front, or else puts in a new entry and drops the oldest. Find is exact in case and changes
 * nothing, and Append adds at the end without trimming.
 */
#include "platform/LruList.h"
#include "platform/TextHistories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qor;

namespace {

std::vector<std::string> Texts(const LruList& list) {
    std::vector<std::string> out;
    for (const LruEntry& e : list)
        out.push_back(e.text);
    return out;
}

} // namespace

TEST(LruList, TwentyFiveTouchesKeepTwentyOneNewestFirst) {
    LruList list("LRU-FIND", 0);
    // Of t0 to t24 the first four, t0 to t3, are pushed out: 25 - 4 = 21.
    for (int i = 0; i < 25; ++i)
        list.Touch("t" + std::to_string(i));
    std::vector<std::string> texts = Texts(list);
    ASSERT_EQ(texts.size(), 21u);
    EXPECT_EQ(texts.front(), "t24");
    EXPECT_EQ(texts.back(), "t4");
}

TEST(LruList, CaseVariantMovesTheOldEntryAndKeepsItsCaseAndNumbers) {
    LruList list("LRU-QUICKWATCH", 2);
    // The pointer is used again after further touches, so moving an entry must not copy it or
    // change its address.
    LruEntry* old = list.Touch("Counter");
    old->numbers = {3, 4, 0, 0};
    list.Touch("other");
    LruEntry* moved = list.Touch("COUNTER");
    EXPECT_EQ(moved, old); // the same entry, at the same address
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Counter", "other"}));
    EXPECT_EQ(moved->numbers[0], 3);
    EXPECT_EQ(moved->numbers[1], 4);
    EXPECT_EQ(list.Find("COUNTER"), nullptr);
    EXPECT_EQ(list.Find("Counter"), old);
}

TEST(LruList, OnlyTheTwentyMostRecentAreSearched) {
    LruList list("LRU-FIND", 0);
    // Append makes t0 the front and t21 the last of 22 entries, one more than Touch would leave.
    for (int i = 0; i < 21; ++i)
        list.Append("t" + std::to_string(i));
    list.Append("t21").numbers[0] = 9;
    ASSERT_EQ(list.Size(), 22u);
    // "t20" is the 21st entry: not found by the walk, dropped with everything after it, and a new
    // entry with zero numbers is put in front.
    LruEntry* touched = list.Touch("T20");
    // The capital T proves that the entry is new, since a match would have kept "t20". The 20
    // entries t0 to t19 stay, and with the new one they make 21.
    EXPECT_EQ(touched->text, "T20");
    EXPECT_EQ(touched->numbers[0], 0);
    std::vector<std::string> texts = Texts(list);
    ASSERT_EQ(texts.size(), 21u);
    EXPECT_EQ(texts[1], "t0");
    EXPECT_EQ(texts.back(), "t19");
    // The 20th is still found.
    list.Touch("t19");
    EXPECT_EQ(Texts(list).front(), "t19");
    EXPECT_EQ(list.Size(), 21u);
}

TEST(LruList, FindDoesNotReorderAndClearKeepsTheName) {
    LruList list("LRU-REPLACE", 0);
    list.Touch("a");
    list.Touch("b");
    EXPECT_NE(list.Find("a"), nullptr);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "a"}));
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Name(), "LRU-REPLACE");
}

TEST(TextHistories, NamesAndNumberCounts) {
    TextHistories h;
    EXPECT_EQ(h.quickWatch.Name(), "LRU-QUICKWATCH");
    EXPECT_EQ(h.quickWatch.NumberCount(), 2);
    EXPECT_EQ(h.find.Name(), "LRU-FIND");
    EXPECT_EQ(h.find.NumberCount(), 0);
    EXPECT_EQ(h.replace.Name(), "LRU-REPLACE");
    h.find.Touch("x");
    h.ClearAll();
    EXPECT_TRUE(h.find.Empty());
}
