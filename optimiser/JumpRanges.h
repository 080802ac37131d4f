// The jump-range fixing, the last write-phase step of a function (JumpRanges.cpp).
#pragma once

namespace qor {

struct Function;
class PassContext;

// Word addresses again, and every short jump out of reach made long; true when a line changed.
bool FixJumpRanges(Function& function, PassContext& context);

} // namespace qor
