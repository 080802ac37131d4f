// The register pairs of Cxxx chips that the compiler moves word by word: locked for the passes in
// the load phase, fused into 32-bit instructions in the write phase (RegisterPairFusion.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// The lines of every pair moved word by word through memory, locked so that the passes keep them
// together.
void LockRegisterPairs(Function& function, RegisterFacts& facts);
// Register pairs moved word by word as one 32-bit instruction, and the 32-bit instructions'
// registers written as pair names.
void FuseRegisterPairs(Function& function, RegisterFacts& facts, PassContext& context);

} // namespace qor
