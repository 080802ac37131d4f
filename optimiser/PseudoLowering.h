// The lowering of the pseudo-instructions and the long-address form of Cxxx chips (PseudoLowering.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;

// ADI of a small negative number or a negated symbol as SBI, $LX/$STX/$XCALL as LX/STX/LCALL,
// $LWBPADI as LW from BP and an add or subtract, self-copies emptied; true when a line changed.
bool LowerPseudoInstructions(Function& function, PassContext& context);
// Cxxx chips: LXL/STXL written in the assembler's LXA/STXA form; true when a line changed.
bool RewriteLongAccess(Function& function);

} // namespace qor
