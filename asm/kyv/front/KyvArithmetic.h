// 32-bit arithmetic of the Kyv evaluator and operand encoder: values wrap modulo 2^32 as the
// chip's words do, shift counts are taken modulo 32, and the one quotient that does not fit
// (the most negative value divided by -1) wraps to itself with a remainder of 0. Nothing here
// can reach undefined behaviour, whatever a source writes.
#pragma once
#include <cstdint>

namespace qor::kyv {

inline int32_t Wrap(uint32_t v) {
    return static_cast<int32_t>(v);
}
inline int32_t Add(int32_t a, int32_t b) {
    return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Subtract(int32_t a, int32_t b) {
    return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Multiply(int32_t a, int32_t b) {
    return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t Negate(int32_t a) {
    return Wrap(0u - static_cast<uint32_t>(a));
}

// Truncating division; the caller has refused a zero divisor.
inline int32_t Divide(int32_t a, int32_t b) {
    if (b == -1)
        return Negate(a);
    return a / b;
}

// The remainder takes the sign of the dividend; the caller has refused a zero divisor.
inline int32_t Remainder(int32_t a, int32_t b) {
    if (b == -1)
        return 0;
    return a % b;
}

inline int32_t ShiftLeft(int32_t a, int32_t count) {
    return Wrap(static_cast<uint32_t>(a) << (static_cast<uint32_t>(count) & 31u));
}

// Arithmetic: the sign fills the vacated bits.
inline int32_t ShiftRight(int32_t a, int32_t count) {
    return a >> (static_cast<uint32_t>(count) & 31u);
}

} // namespace qor::kyv
