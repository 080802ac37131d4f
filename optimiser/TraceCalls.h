// The trace call check, a write-phase step (TraceCalls.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;

// Calls of the trace library checked against its register contract, R7 preloaded and the call
// marked for the assembler; nothing unless the build traces.
void CheckTraceCalls(Function& function, PassContext& context);

} // namespace qor
