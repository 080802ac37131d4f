/*
 * Exercises a binary search tree that either keeps itself red-black while keys go in (constructed
 * with true) or takes the shape the insertion order gives it until Rebalance is called
 * (constructed with false). Each test builds a tree, then checks its shape through the node links
 * and its contents through the ordered walk from First by Next. The two are checked apart because
 * flattening and rebuilding must change the links and leave the key order alone.
 */
#include "common/BalancedTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace qor {
namespace {

using IntTree = BalancedTree<int, int>;

// Counts levels: each pass replaces the current level with all children of its nodes, so a null
// root gives 0 and a single node gives 1.
std::size_t Height(const BalancedTreeCore::Node* node) {
    // Breadth-first so that a degenerate tree of any size is measured without recursion.
    std::size_t height = 0;
    std::vector<const BalancedTreeCore::Node*> level;
    if (node != nullptr)
        level.push_back(node);
    while (!level.empty()) {
        ++height;
        std::vector<const BalancedTreeCore::Node*> next;
        for (const auto* n : level) {
            if (n->left)
                next.push_back(n->left);
            if (n->right)
                next.push_back(n->right);
        }
        level.swap(next);
    }
    return height;
}

std::vector<int> Forward(const IntTree& tree) {
    std::vector<int> keys;
    for (auto* n = tree.First(); n != nullptr; n = IntTree::Next(n))
        keys.push_back(n->key);
    return keys;
}

// The child links are typed as the core's plain node, which has no key, so the cast goes back to
// the typed node. The node must be non-null and belong to an IntTree.
int Key(const BalancedTreeCore::Node* node) {
    return static_cast<const IntTree::TNode*>(node)->key;
}

TEST(BalancedTree, EmptyTreeHasNoEnds) {
    IntTree tree(true);
    EXPECT_EQ(tree.First(), nullptr);
    EXPECT_EQ(tree.Last(), nullptr);
    // An iterator started from a null node has nowhere to go in either direction.
    BalancedTreeCore::Iterator it(tree.First());
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Prev(), nullptr);
    tree.DeleteSubtree(nullptr);
    tree.Rebalance();
    EXPECT_EQ(tree.Root(), nullptr);
}

TEST(BalancedTree, RedBlackShapeOfOneToSeven) {
    IntTree tree(true);
    for (int k = 1; k <= 7; ++k)
        tree.Insert(k, k * 10);
    const auto* root = tree.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Key(root), 2);
    EXPECT_EQ(root->colour, BalancedTreeCore::Black);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(Key(root->left), 1);
    EXPECT_EQ(Key(root->right), 4);
    EXPECT_EQ(Key(root->right->left), 3);
    EXPECT_EQ(Key(root->right->right), 6);
    EXPECT_EQ(Key(root->right->right->left), 5);
    EXPECT_EQ(Key(root->right->right->right), 7);
    EXPECT_EQ(Height(root), 4u);
    EXPECT_EQ(root->right->right->parent, root->right);

    EXPECT_EQ(Forward(tree), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    std::vector<int> backwards;
    for (auto* n = tree.Last(); n != nullptr; n = IntTree::Prev(n))
        backwards.push_back(n->key);
    EXPECT_EQ(backwards, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
}

// Insert neither rejects nor overwrites a duplicate: a later equal key is placed after the earlier
// ones, so the values come back as 0 to 4.
TEST(BalancedTree, EqualKeysKeepInsertionOrder) {
    IntTree tree(true);
    for (int i = 0; i < 5; ++i)
        tree.Insert(1, i);
    std::vector<int> values;
    for (auto* n = tree.First(); n != nullptr; n = IntTree::Next(n))
        values.push_back(n->value);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(BalancedTree, RebalanceOfAVineGivesCompleteTree) {
    IntTree tree(false);
    for (int k = 1; k <= 10; ++k)
        tree.Insert(k, 0);
    // Ascending keys without balancing give a chain, one level per node. Ten nodes need four
    // levels at best, since three levels hold only 7.
    EXPECT_EQ(Height(tree.Root()), 10u);
    tree.Rebalance();
    EXPECT_EQ(Height(tree.Root()), 4u);
    EXPECT_EQ(Forward(tree), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // TreeToVine returns the number of nodes it chained, and the chain still reads in key order.
    EXPECT_EQ(tree.TreeToVine(), 10u);
    EXPECT_EQ(Forward(tree), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    IntTree one(false);
    auto* only = one.Insert(5, 0);
    one.Rebalance();
    EXPECT_EQ(one.Root(), only);
    EXPECT_EQ(only->left, nullptr);
    EXPECT_EQ(only->right, nullptr);
}

TEST(BalancedTree, DeleteSubtreeUnlinksIt) {
    IntTree tree(true);
    for (int k = 1; k <= 7; ++k)
        tree.Insert(k, 0);
    // By the shape checked above, the root is 2 and its right child 4 heads the keys 3 to 7, so
    // only 1 and 2 remain.
    tree.DeleteSubtree(tree.Root()->right);
    EXPECT_EQ(Forward(tree), (std::vector<int>{1, 2}));
    tree.DeleteSubtree(tree.Root());
    EXPECT_EQ(tree.Root(), nullptr);
}

TEST(BalancedTree, DepthStatistics) {
    IntTree tree(true);
    for (int k = 1; k <= 7; ++k)
        tree.Insert(k, 0);
    BalancedTreeCore::DepthStatistics statistics;
    // The first argument is the depth given to the root, so depths here count from 1, as Height
    // does.
    BalancedTreeCore::GatherDepthStatistics(1, tree.Root(), statistics);
    EXPECT_EQ(statistics.nodeCount, 7u);
    // Nodes without a right child: 1 (depth 2), 3 (depth 3), 5 and 7 (depth 4).
    EXPECT_EQ(statistics.smallestDepth, 2u);
    EXPECT_EQ(statistics.largestDepth, 4u);
}

// A million nodes: rebuilt from a million-long chain, walked, and freed as a chain, with
// nothing depending on the stack depth. Keys go in shuffled so that building stays fast.
TEST(BalancedTree, MillionNodesWithoutRecursion) {
    constexpr int count = 1000000;
    std::vector<int> keys(count);
    for (int k = 0; k < count; ++k)
        keys[k] = k;
    std::mt19937 random(12345);
    std::shuffle(keys.begin(), keys.end(), random);

    IntTree tree(false);
    for (int k : keys)
        tree.Insert(k, 0);
    EXPECT_EQ(tree.TreeToVine(), static_cast<std::size_t>(count));
    tree.Rebalance();
    // 2^19 - 1 = 524287 nodes fill 19 levels and 2^20 - 1 = 1048575 fill 20, so a million nodes
    // need exactly 20.
    EXPECT_EQ(Height(tree.Root()), 20u);
    int expected = 0;
    bool ordered = true;
    // After the first mismatch the && skips the increment, so expected reaches count only when
    // every key was met in order.
    for (auto* n = tree.First(); n != nullptr; n = IntTree::Next(n))
        ordered = ordered && n->key == expected++;
    EXPECT_TRUE(ordered);
    EXPECT_EQ(expected, count);
    tree.TreeToVine();
    // The destructor frees the million-long chain.

    IntTree redBlack(true);
    for (int k = 0; k < count; ++k)
        redBlack.Insert(k, 0);
    // A red-black tree of n nodes is at most 2 * log2(n + 1) high, about 39.9 here. Ascending keys
    // would give a million levels without balancing.
    EXPECT_LE(Height(redBlack.Root()), 40u);
    EXPECT_EQ(redBlack.Last()->key, count - 1);
}

} // namespace
} // namespace qor
