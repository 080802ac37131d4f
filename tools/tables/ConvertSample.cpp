// Sample conversion; see ConvertSample.h.
#include "tools/tables/ConvertSample.h"

#include <cmath>

namespace qor {

// With scaleBits 15 and raw off, 0.5 becomes 16384 and 1.0 is clamped to 32767.
int64_t ConvertSample(double value, const TableFormat& format) {
    const double scaled = format.raw ? value : std::ldexp(value, format.scaleBits);
    const int64_t low = -(int64_t{1} << format.scaleBits);
    const int64_t high = (int64_t{1} << format.scaleBits) - 1;
    // NaN fails both comparisons below and would reach the cast.
    if (std::isnan(scaled))
        return 0;
    if (scaled <= static_cast<double>(low))
        return low;
    if (scaled >= static_cast<double>(high))
        return high;
    // The cast truncates, so halves round away from zero: -2.5 gives -3.
    return static_cast<int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

} // namespace qor
