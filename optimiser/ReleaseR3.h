// The freeing of R3 for frame addressing, a step of the frame analysis (ReleaseR3.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// Every stretch that loads R3 gets another register for it, so R3 can address the frame; false
// when a stretch finds no register.
bool ReleaseR3(Function& function, RegisterFacts& facts, PassContext& context);

} // namespace qor
