// Intrusive binary search tree for the debug information's address and line-scope look-ups.
// BalancedTreeCore owns the nodes and does the structural work (rotations, red-black repair,
// vine rebuild, in-order stepping); BalancedTree<Key, Value> adds the key and the descent.
// A tree is kept balanced either by red-black repair after every insertion (keepBalanced) or
// by one Rebalance after a bulk load. Nothing here recurses, so trees of millions of nodes
// are built, walked and freed on a normal stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace qor {

class BalancedTreeCore {
public:
    struct Node {
        Node* left = nullptr;
        Node* right = nullptr;
        Node* parent = nullptr;
        uint8_t colour = 0; // 1 black, 0 red
        virtual ~Node() = default;
    };

    static constexpr uint8_t Black = 1;
    static constexpr uint8_t Red = 0;

    // Walks the tree in key order; a null position is the end in both directions.
    class Iterator {
    public:
        explicit Iterator(Node* start = nullptr) : current(start) {}
        Node* Current() const { return current; }
        Node* Next();
        Node* Prev();

    private:
        Node* current;
    };

    struct DepthStatistics {
        std::size_t nodeCount = 0;
        std::size_t smallestDepth = 0;
        std::size_t largestDepth = 0;
    };

    explicit BalancedTreeCore(bool keepBalanced) : keepBalanced(keepBalanced) {}
    virtual ~BalancedTreeCore();
    BalancedTreeCore(const BalancedTreeCore&) = delete;
    BalancedTreeCore& operator=(const BalancedTreeCore&) = delete;

    Node* Root() const { return root; }
    bool KeepBalanced() const { return keepBalanced; }

    // Frees the node and everything below it, and clears the link that pointed to it.
    void DeleteSubtree(Node* node);
    void RotateLeft(Node* node);
    void RotateRight(Node* node);
    // Restores the red-black rules after node was linked in as a red leaf.
    void InsertFixup(Node* node);
    // Turns the tree into a right-leaning chain; gives the number of nodes.
    std::size_t TreeToVine();
    void CompressVine(std::size_t count);
    // Rebuilds a complete tree (every level full but the lowest); colours are left alone.
    void Rebalance();

    Node* First() const;
    Node* Last() const;

    // Counts the nodes and records the shallowest and deepest node that ends a right chain
    // (has no right child); depth is the depth given to node.
    static void GatherDepthStatistics(std::size_t depth, const Node* node, DepthStatistics& statistics);

protected:
    // Links a new red leaf below parent (the root when parent is null) and repairs the
    // colours when the tree keeps itself balanced.
    void LinkNode(Node* node, Node* parent, bool asLeftChild);

private:
    void ReplaceInParent(Node* node, Node* replacement);

    Node* root = nullptr;
    bool keepBalanced;
};

// Typed tree: equal keys go to the right of the existing ones, so an in-order walk keeps
// insertion order among equals.
template <typename Key, typename Value, typename Less = std::less<Key>>
class BalancedTree : public BalancedTreeCore {
public:
    struct TNode : Node {
        TNode(Key k, Value v) : key(std::move(k)), value(std::move(v)) {}
        Key key;
        Value value;
    };

    explicit BalancedTree(bool keepBalanced) : BalancedTreeCore(keepBalanced) {}

    TNode* Insert(Key key, Value value) {
        Node* parent = nullptr;
        bool left = false;
        for (Node* at = Root(); at != nullptr;) {
            parent = at;
            left = Less()(key, static_cast<TNode*>(at)->key);
            at = left ? at->left : at->right;
        }
        auto* node = new TNode(std::move(key), std::move(value));
        LinkNode(node, parent, left);
        return node;
    }

    TNode* First() const { return static_cast<TNode*>(BalancedTreeCore::First()); }
    TNode* Last() const { return static_cast<TNode*>(BalancedTreeCore::Last()); }
    static TNode* Next(TNode* node) { return static_cast<TNode*>(Iterator(node).Next()); }
    static TNode* Prev(TNode* node) { return static_cast<TNode*>(Iterator(node).Prev()); }
};

} // namespace qor
