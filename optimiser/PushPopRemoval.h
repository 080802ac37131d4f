// The push/pop removal pass (PushPopRemoval.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// PUSH/POP pairs around code that leaves the register alone go; a POP into another register
// becomes LW from the pushed one.
void RemovePushPop(Function& function, RegisterFacts& facts, PassContext& context);

} // namespace qor
