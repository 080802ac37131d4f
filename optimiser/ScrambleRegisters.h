// The register scrambling pass (ScrambleRegisters.cpp, with the walk of RegisterScrambler.h).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;
class RegisterValueTable;

// Region by region, each load's destination renamed within the code that uses the value, to a
// register that already holds it, that a later POP takes it into, or that is free. values is the
// table the context's FollowLine keeps. The pass only renames, so its caller may keep one index
// of the labels' lines open around it. True when a line changed.
bool ScrambleRegisters(Function& function, RegisterFacts& facts, RegisterValueTable& values, PassContext& context);

} // namespace qor
