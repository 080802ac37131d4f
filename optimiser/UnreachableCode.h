// The removal of unreachable code and empty statements, a write-phase step (UnreachableCode.cpp).
#pragma once
#include <string>
#include <vector>

namespace qor {

struct Function;
class PassContext;

// Unused labels dropped (tables: the file's jump and switch tables), jump chains shortened where
// the end is nearer, jumps to the next line dropped (a conditional one with a warning), and the
// code after an SJMP up to the next label removed.
void RemoveUnreachable(Function& function, const std::vector<std::string>& tables, PassContext& context);

} // namespace qor
