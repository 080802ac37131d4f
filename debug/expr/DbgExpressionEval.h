// Typing and evaluating a parsed debugger expression. Typing resolves names against the debug
// information and gives every node its result type; evaluation turns the tree into a location
// record (a literal value, or where the value lies on the target with its type), reading the
// target only where an operand's value is needed. Both walk the tree recursively up to a fixed
// depth, so a pathological expression (a thousand nested operators, a deep chain of
// dereferences) fails with an error instead of exhausting the stack.
#pragma once
#include "debug/expr/DbgExpression.h"
#include "debug/target/TargetLocation.h"

#include <cstdint>

namespace qor {

inline constexpr int MaxDbgExpressionDepth = 200;

// False with the reason reported to the context.
bool TypeDbgExpression(DbgExpression& root, DbgExpression::Context& context);
// The typed tree's location; false with the reason reported to the context.
bool EvaluateDbgExpression(DbgExpression& root, DbgExpression::Context& context, TargetLocation& record);

// How many elements a cast covers; -1 for every other node.
int32_t DbgElementCount(const DbgExpression& node);
// The size in bytes of the node's type; a register always counts 2.
uint32_t DbgNodeSize(const DbgExpression& node);

} // namespace qor
