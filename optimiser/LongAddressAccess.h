// The long-address access pass of Cxxx chips (LongAddressAccess.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;

// Cxxx chips: an access right after the LI of a static address into R1-R3 takes the address
// itself (LXL/STXL) when no second access goes through the register before its next address.
// True when a line changed.
bool TrackCxxxSymbolRegisters(Function& function, PassContext& context);

} // namespace qor
