// Structural operations of the intrusive search tree. Every walk is a loop over the parent
// links or a rotation chain, never a recursion, because the debug information of a large
// program puts millions of nodes into one tree.
#include "common/BalancedTree.h"

#include <vector>

namespace qor {

// Each node is freed through its virtual destructor, so the keys and values of a derived node type
// go with it.
BalancedTreeCore::~BalancedTreeCore() {
    DeleteSubtree(root);
}

void BalancedTreeCore::DeleteSubtree(Node* node) {
    if (node == nullptr)
        return;
    // The link from above is cleared first, while the parent pointer is still intact, so the rest
    // of the tree never leads into freed nodes.
    if (node == root)
        root = nullptr;
    else if (node->parent != nullptr) {
        if (node->parent->left == node)
            node->parent->left = nullptr;
        else if (node->parent->right == node)
            node->parent->right = nullptr;
    }
    // Rotating every left child up turns the subtree into a chain as it is consumed, so
    // the walk needs neither recursion nor a stack.
    while (node != nullptr) {
        if (Node* left = node->left) {
            // Parent links go stale in this loop, but only left and right are read here. For a
            // node 5 with left child 3, 3 takes over and 5 becomes its right child, to be reached
            // after 3 is deleted.
            node->left = left->right;
            left->right = node;
            node = left;
        } else {
            Node* right = node->right;
            delete node;
            node = right;
        }
    }
}

// Changes only the link from above and the replacement's parent; the caller still has to set
// node's own parent and the children.
void BalancedTreeCore::ReplaceInParent(Node* node, Node* replacement) {
    Node* parent = node->parent;
    replacement->parent = parent;
    if (parent == nullptr)
        root = replacement;
    else if (parent->left == node)
        parent->left = replacement;
    else
        parent->right = replacement;
}

void BalancedTreeCore::RotateLeft(Node* node) {
    Node* child = node->right;
    if (child == nullptr)
        return;
    // The child's left subtree holds what sorts between node and child, so it can move under node
    // without changing the in-order sequence.
    node->right = child->left;
    if (child->left != nullptr)
        child->left->parent = node;
    // Must come before node->parent is overwritten, since it finds the place to fill through that
    // link.
    ReplaceInParent(node, child);
    child->left = node;
    node->parent = child;
}

void BalancedTreeCore::RotateRight(Node* node) {
    Node* child = node->left;
    if (child == nullptr)
        return;
    node->left = child->right;
    if (child->right != nullptr)
        child->right->parent = node;
    ReplaceInParent(node, child);
    child->right = node;
    node->parent = child;
}

void BalancedTreeCore::LinkNode(Node* node, Node* parent, bool asLeftChild) {
    node->left = node->right = nullptr;
    node->parent = parent;
    // A red leaf leaves the number of black nodes on each path unchanged, so the only rule it can
    // break is that a red node has no red parent.
    node->colour = Red;
    if (parent == nullptr)
        root = node;
    else if (asLeftChild)
        parent->left = node;
    else
        parent->right = node;
    if (keepBalanced)
        InsertFixup(node);
}

void BalancedTreeCore::InsertFixup(Node* node) {
    for (;;) {
        Node* parent = node->parent;
        if (parent == nullptr) {
            node->colour = Black;
            return;
        }
        if (parent->colour == Black)
            return;
        Node* grandparent = parent->parent;
        if (grandparent == nullptr) {
            // Only reachable when the tree did not use this repair from its first node on.
            parent->colour = Black;
            return;
        }
        // With a red uncle, recolouring settles this level, but the grandparent turns red and may
        // clash with its own parent, so the loop goes on from there.
        Node* uncle = grandparent->left == parent ? grandparent->right : grandparent->left;
        if (uncle == nullptr || uncle->colour != Red)
            break;
        parent->colour = Black;
        uncle->colour = Black;
        grandparent->colour = Red;
        node = grandparent;
    }

    Node* parent = node->parent;
    Node* grandparent = parent->parent;
    // An inner grandchild is first turned into an outer one. With grandparent 10, parent 5 and
    // node 7, 7 rises above 5 and node becomes 5; the last rotation then puts 7 over 5 and 10.
    if (node == parent->right && parent == grandparent->left) {
        RotateLeft(parent);
        node = parent;
    } else if (node == parent->left && parent == grandparent->right) {
        RotateRight(parent);
        node = parent;
    }
    // Read again because the rotation above may have swapped node and parent.
    parent = node->parent;
    grandparent = parent->parent;
    // The top of the rotated group ends up black, as the grandparent was, so nothing higher needs
    // repair.
    parent->colour = Black;
    grandparent->colour = Red;
    if (node == parent->left)
        RotateRight(grandparent);
    else
        RotateLeft(grandparent);
}

std::size_t BalancedTreeCore::TreeToVine() {
    std::size_t count = 0;
    Node* node = root;
    while (node != nullptr) {
        if (node->left != nullptr) {
            RotateRight(node);
            // After the rotation the parent is the former left child, which may have a left child
            // of its own; a node is counted only once it has none.
            node = node->parent;
        } else {
            ++count;
            node = node->right;
        }
    }
    return count;
}

void BalancedTreeCore::CompressVine(std::size_t count) {
    Node* node = root;
    for (std::size_t i = 0; i < count && node != nullptr && node->right != nullptr; ++i) {
        // Every second chain node drops to the left of its successor: the chain 1-2-3-4-5 with
        // count 2 becomes 2-4-5, with 1 under 2 and 3 under 4.
        RotateLeft(node);
        node = node->parent->right;
    }
}

void BalancedTreeCore::Rebalance() {
    std::size_t n = TreeToVine();
    if (n < 2)
        return;
    // m becomes the largest 2^k - 1 not above n, the size of the full levels. For n = 10 it is 7:
    // three rotations set aside the lowest level, then passes of 3 and 1 fold the chain of 7.
    std::size_t m = 1;
    while (m <= (n - 1) / 2)
        m = m * 2 + 1;
    CompressVine(n - m);
    while (m > 1) {
        m /= 2;
        CompressVine(m);
    }
}

BalancedTreeCore::Node* BalancedTreeCore::First() const {
    Node* node = root;
    while (node != nullptr && node->left != nullptr)
        node = node->left;
    return node;
}

BalancedTreeCore::Node* BalancedTreeCore::Last() const {
    Node* node = root;
    while (node != nullptr && node->right != nullptr)
        node = node->right;
    return node;
}

BalancedTreeCore::Node* BalancedTreeCore::Iterator::Next() {
    if (current == nullptr)
        return nullptr;
    if (current->right != nullptr) {
        current = current->right;
        while (current->left != nullptr)
            current = current->left;
        return current;
    }
    // Without a right subtree, the successor is the first ancestor reached from its left side;
    // climbing past the root gives null, the end.
    Node* from = current;
    current = current->parent;
    while (current != nullptr && current->right == from) {
        from = current;
        current = current->parent;
    }
    return current;
}

BalancedTreeCore::Node* BalancedTreeCore::Iterator::Prev() {
    if (current == nullptr)
        return nullptr;
    if (current->left != nullptr) {
        current = current->left;
        while (current->right != nullptr)
            current = current->right;
        return current;
    }
    Node* from = current;
    current = current->parent;
    while (current != nullptr && current->left == from) {
        from = current;
        current = current->parent;
    }
    return current;
}

void BalancedTreeCore::GatherDepthStatistics(std::size_t depth, const Node* node, DepthStatistics& statistics) {
    std::vector<std::pair<const Node*, std::size_t>> pending;
    if (node != nullptr)
        pending.emplace_back(node, depth);
    bool chainEndSeen = false;
    while (!pending.empty()) {
        auto [at, atDepth] = pending.back();
        pending.pop_back();
        ++statistics.nodeCount;
        // A node with only a left child counts as a chain end too: a root at depth 0 with a single
        // left leaf gives smallest 0 and largest 1.
        if (at->right == nullptr) {
            if (!chainEndSeen || atDepth < statistics.smallestDepth)
                statistics.smallestDepth = atDepth;
            if (!chainEndSeen || atDepth > statistics.largestDepth)
                statistics.largestDepth = atDepth;
            chainEndSeen = true;
        } else {
            pending.emplace_back(at->right, atDepth + 1);
        }
        if (at->left != nullptr)
            pending.emplace_back(at->left, atDepth + 1);
    }
}

} // namespace qor
