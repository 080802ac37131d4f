// The frame accesses through R3 (LxsConversion.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;
class RegisterFacts;

// LXS/STXS of the regions asking for it (with at least threshold such accesses) as $LX/$STX
// through R3, which $LWBPADI loads with BP plus the base and ADI moves along the frame. The pass
// inserts lines but makes no jump and no label, so its caller may keep one index of the labels'
// lines open around it.
void ConvertLxs(Function& function, RegisterFacts& facts, PassContext& context, int threshold);

} // namespace qor
