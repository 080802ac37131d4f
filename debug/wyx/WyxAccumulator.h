// The R6/R7 accumulators of the QORCxxx Wyx cores between the debugger's shadow and the wire.
// The core hands an accumulator over in three 24-bit break-data items: bits 55-32, bits 31-8,
// and bits 7-0 in the top byte of the third. In the extended mode (bit 8 of the core's mode
// word) all 56 bits count; otherwise the register is 32 bits wide, bits 55-24 of that form.
// The shadow holds the value sign-extended to 64 bits, so that saturation, display and the
// writes back to the core all start from one signed number.
#pragma once
#include <cstdint>

namespace qor::wyx {

// The three break-data items of one accumulator, each 24 bits.
struct AccumulatorWire {
    uint32_t high = 0;   // bits 55-32
    uint32_t middle = 0; // bits 31-8
    uint32_t low = 0;    // bits 7-0, in bits 23-16
};

// Bits of the accumulator in each mode.
inline constexpr int ExtendedAccumulatorBits = 56;
inline constexpr int PlainAccumulatorBits = 32;

// The low `bits` bits of the value as a signed number.
int64_t SignExtend(uint64_t value, int bits);

// The accumulator the three items make, sign-extended from 56 bits (extended) or 32 bits.
int64_t AccumulatorFromWire(const AccumulatorWire& wire, bool extended);
// The items that carry the value; bits beyond the mode's width are dropped.
AccumulatorWire AccumulatorToWire(int64_t value, bool extended);

} // namespace qor::wyx
