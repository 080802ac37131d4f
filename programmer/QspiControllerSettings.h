// The four register words that put a QSPI controller into memory-mapped reading of a device:
// read command, address and dummy-cycle layout, chip-select high time and clock divider. The
// programmer's verify, the debug-session start and the link step use the same words.
#pragma once
#include "programmer/QspiDeviceParams.h"

#include <array>
#include <cstdint>

namespace qor {

// R0 to R3 for `params`; `dual` for a pair on both byte lanes, `singleBit` for one data line.
std::array<uint16_t, 4> ComputeQspiControllerSettings(const QspiDeviceParams& params, bool dual, bool singleBit);

// The smallest divider n with maxMHz >= 200 / (n + 2); `fallback` when the maximum is 0.
uint16_t QspiClockDivider(uint32_t maxMHz, uint16_t fallback);

} // namespace qor
