// The float helper's conversion; see FloatConvert.h.
#include "tools/tables/FloatConvert.h"

#include "tools/tables/Formula.h"
#include "tools/tables/NumberText.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace qor {

uint32_t SingleBits(double value) {
    float single;
    // Halfway between the largest single and 2^128 is where rounding goes to infinity; beyond
    // the range a plain conversion is undefined.
    constexpr double Overflow = 0x1.ffffffp127;
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        single = std::fabs(value) >= Overflow ? std::copysign(INFINITY, static_cast<float>(value > 0 ? 1 : -1))
                                              : std::copysign(FLT_MAX, static_cast<float>(value > 0 ? 1 : -1));
    else
        single = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

std::optional<std::string> FloatConvert(const std::string& formula) {
    Formula compiled(false);
    if (!compiled.Compile(formula))
        return std::nullopt;
    const double value = compiled.Evaluate(0.0);
    return HexWord(SingleBits(value), 8) + "\t;// " + FixedText(value, 6) + " = " + formula;
}

} // namespace qor
