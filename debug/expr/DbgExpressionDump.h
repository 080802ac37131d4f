// Text forms of the debugger expression language for tests and developers: one token per
// line as the scanner saw it, and the tree as nested node names ("ExAdd(ExSymbol(a), ...)").
#pragma once
#include "debug/expr/DbgExpression.h"
#include "debug/expr/DbgExpressionLexer.h"

#include <string>

namespace qor {

std::string FormatDbgToken(int token, const DbgTokenValue& value);
// Walks the tree with a stack of its own: trees as deep as the parser allows are printed
// without deep recursion.
std::string DumpDbgTree(const DbgExpression* root);

} // namespace qor
