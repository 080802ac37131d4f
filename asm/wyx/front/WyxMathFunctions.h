// The built-in functions of Wyx expressions: sin cos tan ln log10 exp asin acos atan sinh cosh
// tanh sqrt (computed in double precision, the result always a fraction), abs (keeps the
// argument's form) and sat (the argument as a saturated word of the current fixed-point format,
// as an integer). Names compare without regard to case; results keep the argument's class.
#pragma once
#include "asm/wyx/front/WyxValue.h"

#include <string_view>

namespace qor {

enum class WyxFunctionOutcome {
    Done,
    UnknownName,
    // Outside the domain (SQRT(-1), LN(0)) or beyond what a fraction holds (magnitude 2^16).
    OutOfRange,
};

WyxFunctionOutcome ApplyWyxFunction(std::string_view name, const WyxValue& argument, int fixedFormatBits,
                                    WyxValue& result);

} // namespace qor
