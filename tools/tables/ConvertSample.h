// A sample value to the integer a table holds: scaled by 2^B (raw formats take the value as it
// is), limited to -2^B ... 2^B - 1 and rounded half away from zero, all in 64 bits so that the
// 32-bit formats work like the narrower ones. NaN gives 0.
#pragma once
#include "tools/tables/TableFormat.h"

#include <cstdint>

namespace qor {

// value: the sample normalised by the format (already divided by 2^I).
int64_t ConvertSample(double value, const TableFormat& format);

} // namespace qor
