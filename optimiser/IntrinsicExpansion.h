// The load phase's rewriting of the calls of runtime routines and intrinsics
// (IntrinsicExpansion.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;
class RegisterValueTable;

// The far-pointer and external-memory routines called by the names the runtime library defines
// them under, and each intrinsic call with its argument pushes replaced by the instructions it
// stands for. A register an argument is saved to holds an unknown value in values from then on.
void RewriteFarPointers(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context);

} // namespace qor
