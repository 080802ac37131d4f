// The removal of register copies, a pass of each function (RegisterCopies.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// Register-to-register copies made needless by renaming: the uses after the copy read the
// source instead, or the line that produced the source writes the destination directly.
void RemoveRegisterCopies(Function& function, RegisterFacts& facts, PassContext& context);

} // namespace qor
