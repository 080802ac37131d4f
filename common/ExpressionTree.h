// The compiled node tree: checking a tree against the block it lies in, and evaluating a
// checked tree. Both walk with their own stacks, since a long chain such as 1+1+...+1
// makes a tree as deep as it has operators.
#pragma once
#include "common/ExpressionFormat.h"

#include <cstddef>
#include <cstdint>

namespace qor::expr {

// Where a tree may lie and what its indexes may reach.
struct TreeLimits {
    const uint8_t* begin = nullptr; // first byte a node may occupy
    const uint8_t* end = nullptr;   // one past the last
    int constantCount = 0;
    int variableCount = 0;
};

// Checks every node under root: inside the limits, a known kind with a fitting operator,
// indexes within their tables, children above their parent. A tree that shares nodes is
// refused once the walk exceeds the node count the area can hold. Gives the number of
// constant and variable nodes, or -1 when the tree is invalid.
int CheckTree(const TreeLimits& limits, const uint8_t* root);

// Decodes one node and checks that it and its child links lie inside the limits.
bool DecodeNodeWithin(const TreeLimits& limits, const uint8_t* node, NodeView& view);

// Evaluates a tree that CheckTree accepted.
double EvaluateTree(const uint8_t* root, const double* constants, double* variables);

} // namespace qor::expr
