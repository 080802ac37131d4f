// The compiler of the formula language: parses the context's source and writes the node
// tree, its constants and header into the context's code buffer.
#pragma once
#include "common/Expression.h"

namespace qor::expr {

// True when the formula was compiled; every error has then gone to the error callback.
bool CompileFormula(ExContext& context);

} // namespace qor::expr
