// The emulation of the extended instructions, a write-phase step (ExtendedEmulation.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;

// Chips without the extended instructions: XCALL, XRET, SXSP and UMUL through runtime routines
// and the stack pointer cell; nothing unless the option `emulateLxs` is set.
void EmulateExtendedInstructions(Function& function, PassContext& context);

} // namespace qor
