// Checking and evaluating the compiled node tree.
#include "common/ExpressionTree.h"

#include <array>
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace qor::expr {
namespace {

// The op byte means something different for each kind: a constant index, a variable index or an
// operator number. A conditional has no use for it and must hold 0.
bool OperatorFits(const TreeLimits& limits, const NodeView& view) {
    switch (view.kind) {
    case KindConstant:
        return view.op < limits.constantCount;
    case KindVariable:
    case KindAssignment:
        return view.op < limits.variableCount;
    case KindUnary:
        return view.op >= FirstUnaryOp && view.op <= LastUnaryOp;
    case KindBinary:
        return view.op >= FirstBinaryOp && view.op <= LastBinaryOp;
    case KindConditional:
        return view.op == 0;
    default:
        return false;
    }
}

} // namespace

// Tests every byte range before reading it and fills the view only from bytes inside the limits.
// For a child just its first byte is known to lie inside; the child's own size is tested when it
// is decoded in turn.
bool DecodeNodeWithin(const TreeLimits& limits, const uint8_t* node, NodeView& view) {
    // Compared as addresses: the node may come from anywhere.
    auto address = reinterpret_cast<uintptr_t>(node);
    if (limits.begin == nullptr || address < reinterpret_cast<uintptr_t>(limits.begin) ||
        address >= reinterpret_cast<uintptr_t>(limits.end))
        return false;
    std::size_t position = static_cast<std::size_t>(node - limits.begin);
    std::size_t size = static_cast<std::size_t>(limits.end - limits.begin);
    if (size - position < 2)
        return false;
    uint16_t head = Read16(node);
    view.kind = static_cast<uint8_t>(head >> 8);
    view.op = static_cast<uint8_t>(head);
    int nodeSize = NodeSize(view.kind);
    if (nodeSize == 0 || size - position < static_cast<std::size_t>(nodeSize))
        return false;
    view.childCount = nodeSize / 2 - 1;
    for (int i = 0; i < view.childCount; ++i) {
        std::size_t distance = Read16(node + 2 + 2 * i);
        // A child lies above its parent, so every walk moves upwards and ends.
        if (distance < static_cast<std::size_t>(nodeSize) || distance >= size - position)
            return false;
        view.child[i] = node + distance;
    }
    for (int i = view.childCount; i < 3; ++i)
        view.child[i] = nullptr;
    return true;
}

// Walks the tree from the root and gives the number of constant and variable leaves, or -1 at the
// first bad node. The order of the walk does not matter, since only the count is kept.
int CheckTree(const TreeLimits& limits, const uint8_t* root) {
    if (limits.begin == nullptr || limits.end <= limits.begin)
        return -1;
    // The smallest node has 2 bytes, so a tree without shared nodes cannot have more nodes than
    // this. Sharing could otherwise make the walk explode: 30 binary nodes, each naming the next
    // one twice, and a leaf take 182 bytes but over two billion visits; the budget stops at 91.
    std::size_t budget = static_cast<std::size_t>(limits.end - limits.begin) / 2;
    std::size_t visited = 0;
    int leaves = 0;
    std::array<std::byte, 2048> local;
    std::pmr::monotonic_buffer_resource arena(local.data(), local.size());
    std::pmr::vector<const uint8_t*> pending({root}, &arena);
    while (!pending.empty()) {
        const uint8_t* node = pending.back();
        pending.pop_back();
        if (++visited > budget)
            return -1;
        NodeView view;
        if (!DecodeNodeWithin(limits, node, view) || !OperatorFits(limits, view))
            return -1;
        if (view.kind == KindConstant || view.kind == KindVariable)
            ++leaves;
        for (int i = 0; i < view.childCount; ++i)
            pending.push_back(view.child[i]);
    }
    return leaves;
}

// Relies on CheckTree for the node layout and indexes. One stack holds the nodes in progress, the
// other their results, and each finished node leaves exactly one value. For 1 + 2 * 3 the values
// go 1 2 3, then 1 6, then 7.
double EvaluateTree(const uint8_t* root, const double* constants, double* variables) {
    struct Frame {
        const uint8_t* node;
        int stage;
    };
    // Formulas of a line fit in the local arena; only long chains reach the heap.
    std::array<std::byte, 4096> local;
    std::pmr::monotonic_buffer_resource arena(local.data(), local.size());
    std::pmr::vector<Frame> frames({{root, 0}}, &arena);
    std::pmr::vector<double> values(&arena);
    // The arena does not reuse memory given up by a growing vector, so reserving at the start
    // avoids wasting it on small steps.
    frames.reserve(32);
    values.reserve(32);
    while (!frames.empty()) {
        Frame frame = frames.back();
        NodeView view = DecodeNode(frame.node);
        ++frames.back().stage;
        switch (view.kind) {
        case KindConstant:
            values.push_back(constants[view.op]);
            frames.pop_back();
            break;
        case KindVariable:
            values.push_back(variables[view.op]);
            frames.pop_back();
            break;
        case KindUnary:
            if (frame.stage == 0) {
                frames.push_back({view.child[0], 0});
            } else {
                values.back() = ApplyUnary(view.op, values.back());
                frames.pop_back();
            }
            break;
        case KindBinary:
            if (frame.stage < 2) {
                frames.push_back({view.child[frame.stage], 0});
            } else {
                // The right operand was evaluated last and lies on top; swapping the two would
                // break subtraction, division and the comparisons.
                double right = values.back();
                values.pop_back();
                values.back() = ApplyBinary(view.op, values.back(), right);
                frames.pop_back();
            }
            break;
        case KindConditional:
            if (frame.stage == 0) {
                frames.push_back({view.child[0], 0});
            } else if (frame.stage == 1) {
                // Only the chosen branch is evaluated.
                double condition = values.back();
                values.pop_back();
                // Zero, negative values and NaN all choose the else branch. The branch's value
                // then stays on the stack as the result of the whole conditional.
                frames.push_back({condition > 0 ? view.child[1] : view.child[2], 0});
            } else {
                frames.pop_back();
            }
            break;
        case KindAssignment:
            if (frame.stage == 0) {
                frames.push_back({view.child[0], 0});
            } else {
                // The value is read but not popped, so an assignment has a result like any other
                // node.
                variables[view.op] = values.back();
                frames.pop_back();
            }
            break;
        default:
            frames.pop_back();
            // Pushes a value even for an unknown kind, so that a waiting parent finds its operand.
            values.push_back(0.0);
            break;
        }
    }
    return values.empty() ? 0.0 : values.back();
}

} // namespace qor::expr
