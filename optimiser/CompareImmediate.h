// The pass that merges a constant loaded into a scratch register for one compare, addition, AND
// or OR into that line's immediate form (CompareImmediate.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// True when a line changed.
bool MergeCompareImmediate(Function& function, RegisterFacts& facts, PassContext& context);

} // namespace qor
