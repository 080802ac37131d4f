// The growing array whose elements never move: indexes across block ends, stable addresses,
// reuse of blocks after clearing, moves and the destruction of what it holds.
#include "common/BlockArray.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qor {
namespace {

// The standard library's searches step through the array by index.
static_assert(std::random_access_iterator<BlockArray<int, 4, 16>::ConstIterator>);

TEST(BlockArray, IndexesAcrossBlocksAndKeepsAddresses) {
    BlockArray<int, 4> array;
    EXPECT_EQ(array.capacity(), 0u);
    std::vector<const int*> addresses;
    for (int i = 0; i < 100; ++i)
        addresses.push_back(&array.emplace_back(i));
    EXPECT_EQ(array.size(), 100u);
    EXPECT_EQ(array.capacity(), 128u); // 4, 4, 8, 16, 32, 64
    for (size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(array[i], static_cast<int>(i)) << i;
        EXPECT_EQ(&array[i], addresses[i]) << i;
    }
    int expected = 0;
    for (int value : array)
        EXPECT_EQ(value, expected++);
    EXPECT_EQ(expected, 100);

    array.reserve(129);
    EXPECT_EQ(array.capacity(), 256u);
    EXPECT_EQ(&array[99], addresses[99]);
}

// Capacities after each element; every element keeps its value and its address.
template <size_t First, size_t Largest>
std::vector<size_t> CapacitiesOfCappedArray(size_t count) {
    BlockArray<size_t, First, Largest> array;
    std::vector<const size_t*> addresses;
    std::vector<size_t> capacities;
    for (size_t i = 0; i < count; ++i) {
        addresses.push_back(&array.emplace_back(i));
        if (capacities.empty() || capacities.back() != array.capacity())
            capacities.push_back(array.capacity());
    }
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(array[i], i) << First << "/" << Largest << " at " << i;
        EXPECT_EQ(&array[i], addresses[i]) << First << "/" << Largest << " at " << i;
    }
    return capacities;
}

TEST(BlockArray, BlocksStopDoublingAtTheLargestSize) {
    EXPECT_EQ((CapacitiesOfCappedArray<4, 16>(70)), (std::vector<size_t>{4, 8, 16, 32, 48, 64, 80}));
    EXPECT_EQ((CapacitiesOfCappedArray<4, 4>(13)), (std::vector<size_t>{4, 8, 12, 16}));
    EXPECT_EQ((CapacitiesOfCappedArray<2, 8>(30)), (std::vector<size_t>{2, 4, 8, 16, 24, 32}));
    BlockArray<int, 4, 16> array;
    array.reserve(33);
    EXPECT_EQ(array.capacity(), 48u);
}

TEST(BlockArray, ClearKeepsBlocksAndDestroysElements) {
    auto counted = std::make_shared<int>(0);
    BlockArray<std::shared_ptr<int>, 2> array;
    for (int i = 0; i < 9; ++i)
        array.emplace_back(counted);
    EXPECT_EQ(counted.use_count(), 10);
    array.pop_back();
    EXPECT_EQ(counted.use_count(), 9);
    array.clear();
    EXPECT_EQ(counted.use_count(), 1);
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.capacity(), 16u);

    array.emplace_back(counted);
    BlockArray<std::shared_ptr<int>, 2> moved(std::move(array));
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.capacity(), 0u);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], counted);
    {
        BlockArray<std::shared_ptr<int>, 2> target;
        target.emplace_back(std::make_shared<int>(1));
        target = std::move(moved);
        EXPECT_EQ(target.back(), counted);
        EXPECT_EQ(counted.use_count(), 2);
    }
    EXPECT_EQ(counted.use_count(), 1);
}

// Each append lands at its own index, whatever changed the array before it: a pop back across
// a block's start, a clear, a reserve, a move to or from the array.
TEST(BlockArray, AnAppendLandsAtItsIndexAfterEveryChange) {
    BlockArray<int, 2> array;
    auto appendAndCheck = [&array](int count) {
        for (int i = 0; i < count; ++i) {
            const size_t index = array.size();
            const int* place = &array.emplace_back(static_cast<int>(index));
            ASSERT_EQ(place, &array[index]) << index;
        }
        for (size_t i = 0; i < array.size(); ++i)
            ASSERT_EQ(array[i], static_cast<int>(i)) << i;
    };
    appendAndCheck(5); // blocks of 2, 2, 4: the last element starts the third block
    array.pop_back();  // the next append starts the third block again
    appendAndCheck(1);
    array.pop_back();
    array.pop_back();
    appendAndCheck(3);
    array.clear();
    appendAndCheck(9);
    array.reserve(40);
    appendAndCheck(20);
    BlockArray<int, 2> moved(std::move(array));
    array.emplace_back(0); // the emptied array starts anew
    EXPECT_EQ(array.size(), 1u);
    array = std::move(moved);
    appendAndCheck(10);
    EXPECT_EQ(array.size(), 39u);
}

// Releasing frees the whole blocks before the index, and with them their elements; the elements
// after them keep their values and addresses, appending goes on at the right index, and a clear,
// a move or the end of the array frees what is left, each element once.
TEST(BlockArray, ReleaseBeforeFreesTheBlocksReadAlready) {
    auto counted = std::make_shared<int>(0);
    BlockArray<std::shared_ptr<int>, 2, 8> array; // blocks of 2, 2, 4, 8, 8, ...
    for (int i = 0; i < 20; ++i)
        array.emplace_back(counted);
    struct Step {
        size_t before;
        long heldAfter; // references left in the array
        size_t next;    // the end of the next block
    };
    // An index within a block keeps that block; one past the end stops at the end.
    const Step steps[] = {{0, 20, 2},  {1, 20, 2},   {2, 18, 4},  {3, 18, 4}, {7, 16, 8},
                          {8, 12, 16}, {15, 12, 16}, {16, 4, 24}, {99, 4, 24}};
    for (const Step& step : steps) {
        EXPECT_EQ(array.ReleaseBefore(step.before), step.next) << step.before;
        EXPECT_EQ(counted.use_count() - 1, step.heldAfter) << step.before;
        EXPECT_EQ(array.size(), 20u) << step.before;
    }
    for (size_t i = 16; i < 20; ++i)
        EXPECT_EQ(array[i], counted) << i;
    for (int i = 0; i < 5; ++i) {
        const size_t index = array.size();
        const std::shared_ptr<int>* place = &array.emplace_back(counted);
        EXPECT_EQ(place, &array[index]) << index;
    }
    EXPECT_EQ(counted.use_count() - 1, 9);
    EXPECT_EQ(array.ReleaseBefore(array.size()), 32u); // 16-23 go, the block holding 24 stays
    EXPECT_EQ(counted.use_count() - 1, 1);
    EXPECT_EQ(array[24], counted);

    BlockArray<std::shared_ptr<int>, 2, 8> moved(std::move(array));
    EXPECT_EQ(moved.size(), 25u);
    moved.clear();
    EXPECT_EQ(counted.use_count(), 1);
    EXPECT_EQ(moved.capacity(), 0u); // no block stays when the first is gone
    for (int i = 0; i < 5; ++i)
        moved.emplace_back(std::make_shared<int>(i));
    EXPECT_EQ(*moved[4], 4);
    moved.ReleaseBefore(4);
    EXPECT_EQ(*moved[4], 4);
}

TEST(BlockArray, HoldsStrings) {
    BlockArray<std::string, 1> array;
    for (int i = 0; i < 40; ++i)
        array.emplace_back(std::string(30, static_cast<char>('a' + i % 26)));
    EXPECT_EQ(array[0], std::string(30, 'a'));
    EXPECT_EQ(array[39], std::string(30, 'n'));
}

} // namespace
} // namespace qor
