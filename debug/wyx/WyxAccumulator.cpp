// The accumulator's wire form: shifts and masks on unsigned values only.
#include "debug/wyx/WyxAccumulator.h"

#include "debug/wyx/WyxWord.h"

namespace qor::wyx {
namespace {

// The plain 32-bit register is the top 32 of the 56 bits.
constexpr int PlainShift = ExtendedAccumulatorBits - PlainAccumulatorBits;

} // namespace

// Flips the sign bit and subtracts it again: with 8 bits 0xFF becomes 0x7F - 0x80 = -1, while 0x7F
// becomes 0xFF - 0x80 = 127. A width outside 1 to 63 returns the value unchanged.
int64_t SignExtend(uint64_t value, int bits) {
    if (bits <= 0 || bits >= 64)
        return static_cast<int64_t>(value);
    const uint64_t sign = uint64_t{1} << (bits - 1);
    const uint64_t kept = value & ((uint64_t{1} << bits) - 1);
    return static_cast<int64_t>((kept ^ sign) - sign);
}

int64_t AccumulatorFromWire(const AccumulatorWire& wire, bool extended) {
    const uint64_t raw = ((uint64_t{wire.high} & WyxWordMask) << 32) | ((uint64_t{wire.middle} & WyxWordMask) << 8) |
                         ((uint64_t{wire.low} & WyxWordMask) >> 16);
    if (extended)
        return SignExtend(raw, ExtendedAccumulatorBits);
    // High 0x123456 and middle 0x789ABC give 0x12345678; the lower 24 bits are dropped before the
    // sign is extended from bit 31.
    return SignExtend(raw >> PlainShift, PlainAccumulatorBits);
}

AccumulatorWire AccumulatorToWire(int64_t value, bool extended) {
    uint64_t raw = static_cast<uint64_t>(value);
    // In plain mode -1 goes out as 0xFFFFFF, 0xFF0000 and 0.
    if (!extended)
        raw = (raw & 0xFFFFFFFFu) << PlainShift;
    AccumulatorWire wire;
    wire.high = static_cast<uint32_t>((raw >> 32) & WyxWordMask);
    wire.middle = static_cast<uint32_t>((raw >> 8) & WyxWordMask);
    wire.low = static_cast<uint32_t>((raw & 0xFF) << 16);
    return wire;
}

} // namespace qor::wyx
