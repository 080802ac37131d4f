// The flat form: postfix byte code run on a stack of 128 values. It is what a caller keeps
// when it wants to evaluate a formula without walking a tree.
#pragma once
#include "common/ExpressionFormat.h"

#include <cstdint>
#include <vector>

namespace qor::expr {

// Appends the postfix code of a tree that CheckTree accepted (without the final 0 byte).
void AppendFlatCode(const uint8_t* root, std::vector<uint8_t>& code);

// Checks flat code that starts at code and must end with its 0 byte before end: every
// byte code known, indexes within their tables, no pop from an empty stack and never more
// than FlatStackSize values at once. Gives the length up to and including the 0 byte, or
// -1 when the code is invalid.
int CheckFlatCode(const uint8_t* code, const uint8_t* end, int constantCount, int variableCount);

// Runs code that CheckFlatCode accepted. The result is the top of the stack at the end;
// when the last statement was an assignment it is the assigned value, as the tree gives.
double EvaluateFlat(const uint8_t* code, const double* constants, double* variables);

} // namespace qor::expr
