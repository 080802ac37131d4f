// The XPUSH/XPUSHI rewriting pass (XPushRewrite.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;
class RegisterValueTable;

// The argument pushes before each call of the region's lines first..last: registers holding the
// same value shared, constants pushed as immediates or from a register that holds them; last
// moves with every inserted line. values is the table the context's FollowLine keeps. True when
// a line changed.
bool MergeXPush(int region, int first, int& last, Function& function, RegisterFacts& facts, RegisterValueTable& values,
                PassContext& context);

} // namespace qor
