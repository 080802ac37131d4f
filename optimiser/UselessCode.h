// The removal of useless code, once per function in the write phase (UselessCode.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// Backwards from the end: jumps to where control goes anyway, results nobody reads, compares
// nobody tests and products nobody takes leave the function (they are not left as empty lines).
// The pass only removes lines, and never a label, so its caller may keep one index of the labels'
// lines open around it.
void RemoveUselessCode(Function& function, RegisterFacts& facts, PassContext& context);

} // namespace qor
