// The float helper's conversion: a constant formula to the 32-bit word of the IEEE single
// nearest its value (ties to even), written "0x%08X\t;// %f = formula" without the locale and
// without a length limit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qor {

// The single-precision pattern of a double, rounded to nearest even; values beyond the single
// range give the infinity or the largest single as the rounding says.
uint32_t SingleBits(double value);

// The result line, or none for an empty or invalid formula.
std::optional<std::string> FloatConvert(const std::string& formula);

} // namespace qor
