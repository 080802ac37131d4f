// The register parameters of $XCALL calls, a pass of each function (CallParameters.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// The argument pushes before every $XCALL become loads of its parameter registers (or travel on
// the hardware stack); a call with too many or too few pushes is reported.
void CheckCallParameters(Function& function, RegisterFacts& facts, PassContext& context);

} // namespace qor
