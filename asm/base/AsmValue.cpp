// Arithmetic of the assemblers' fixed-point value. Integer operations work on the raw
// numbers through unsigned helpers (wrap-around, never signed overflow); operations with a
// fraction go through doubles and back.
#include "asm/base/AsmValue.h"

#include "common/UnknownValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qor {
namespace {

// Computes on one raw 64-bit number whose scale float_ selects: 2^24 for integers, 2^47 for
// fractions. The arithmetic operations stay with integers while both operands are integers; one
// float operand makes the result a float through FromDouble. Shifts and bit operations work on the
// raw bits and keep the flag of the left operand. The parsers replace the whole value even when
// they return false.
int64_t WrapAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t WrapMul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Left shift through unsigned; counts of 64 or more shift every bit out.
int64_t ShiftLeftBits(int64_t v, int64_t count) {
    // C++ leaves shifts by 64 or more undefined, hence the test; the count must not be negative.
    if (count >= 64)
        return 0;
    return static_cast<int64_t>(static_cast<uint64_t>(v) << count);
}

// Arithmetic right shift; counts of 64 or more leave only the sign.
int64_t ShiftRightBits(int64_t v, int64_t count) {
    if (count >= 64)
        return v < 0 ? -1 : 0;
    return v >> count;
}

// Rounds to nearest by adding half of the last kept bit before shifting.
int64_t RoundShift(int64_t v, int shift) {
    if (shift <= 0)
        return v;
    if (shift >= 64)
        return ShiftRightBits(v, shift);
    // Halves go up: 5 shifted by 1 gives (5 + 1) >> 1 = 3, and -5 gives -4 >> 1 = -2.
    return WrapAdd(v, int64_t{1} << (shift - 1)) >> shift;
}

// Signed 64-bit division with the one overflowing case (INT64_MIN / -1) defined as wrap-around.
int64_t DivideWrapped(int64_t a, int64_t b) {
    if (b == -1)
        return static_cast<int64_t>(0 - static_cast<uint64_t>(a));
    return a / b;
}

int64_t RemainderWrapped(int64_t a, int64_t b) {
    // INT64_MIN % -1 overflows in C++, although a remainder by -1 is 0 for every dividend.
    if (b == -1)
        return 0;
    return a % b;
}

constexpr int64_t ClearIntFraction(int64_t v) {
    return static_cast<int64_t>(static_cast<uint64_t>(v) & ~uint64_t{0xFFFFFF});
}

// The shift count of an operand: a float count is truncated from its double.
bool ShiftCount(const AsmValue& b, int64_t& count) {
    if (b.IsUndefined())
        return false;
    if (b.IsFloat()) {
        double d = std::trunc(b.ToDouble());
        // A float count of 2.9 shifts by 2, while 0.5 truncates to 0 and leaves the value as it
        // was, as a negative count does.
        if (!(d > 0))
            return false;
        count = d >= 64.0 ? 64 : static_cast<int64_t>(d);
        return true;
    }
    count = b.IntValue();
    return count > 0;
}

// Stops at the first character that is no digit of the base and keeps what was read: "12x" in base
// 10 gives 12 and false. Empty text gives 0 and true. Too many digits wrap modulo 2^64.
bool ParseDigits(std::string_view text, int length, int base, uint64_t& value) {
    size_t n;
    if (length < 0) {
        n = text.find('\0');
        if (n == std::string_view::npos)
            n = text.size();
    } else {
        n = static_cast<size_t>(length);
    }
    // A length past the end of the view still reads the digits present, but the result is false.
    const bool truncated = n > text.size();
    if (truncated)
        n = text.size();
    value = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        if (digit >= base)
            return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return !truncated;
}

} // namespace

AsmValue AsmValue::FromInt(int64_t n) {
    // The scaling keeps the low 40 bits of n, so integers from -2^39 to 2^39 - 1 survive
    // unchanged.
    return FromRaw(ShiftLeftBits(n, IntShift), false);
}

AsmValue AsmValue::FromDouble(double x) {
    // Values outside the 64-bit range saturate; NaN counts as 0.
    const double scaled = x * 0x1p47;
    // The limits are tested before the cast, which is undefined for NaN or values out of range. An
    // x of 65536.0 already saturates, since 65536 * 2^47 = 2^63.
    int64_t raw;
    if (std::isnan(scaled))
        raw = 0;
    else if (scaled >= 0x1p63)
        raw = std::numeric_limits<int64_t>::max();
    else if (scaled <= -0x1p63)
        raw = std::numeric_limits<int64_t>::min();
    else
        raw = static_cast<int64_t>(scaled);
    return FromRaw(raw, true);
}

AsmValue AsmValue::FromRaw(int64_t raw, bool isFloat) {
    AsmValue v;
    v.raw_ = raw;
    v.float_ = isFloat;
    return v;
}

AsmValue AsmValue::Undefined() {
    return FromRaw(UndefinedRaw, false);
}

double AsmValue::ToDouble() const {
    if (float_)
        return static_cast<double>(raw_) * 0x1p-47;
    return static_cast<double>(IntValue());
}

uint32_t AsmValue::FractionToFixedWord(int integerBits) const {
    // For 0.5 the raw 2^46 becomes 2^22 = 0x400000; with 8 integer bits it shrinks further to
    // 0x4000.
    int64_t t = RoundShift(raw_, IntShift); // 23 fraction bits
    if (integerBits > 0)
        t = RoundShift(t, integerBits);
    return static_cast<uint32_t>(t);
}

int64_t AsmValue::Scaled64(int shift) const {
    // The shift applies to fractions alone; an integer comes back as n * 2^24.
    if (!float_)
        return raw_;
    return RoundShift(raw_, shift);
}

void AsmValue::Add(const AsmValue& b) {
    if (!float_ && !b.float_)
        raw_ = WrapAdd(raw_, b.raw_);
    else
        *this = FromDouble(ToDouble() + b.ToDouble());
}

void AsmValue::Subtract(const AsmValue& b) {
    if (!float_ && !b.float_)
        raw_ = WrapSub(raw_, b.raw_);
    else
        *this = FromDouble(ToDouble() - b.ToDouble());
}

void AsmValue::Multiply(const AsmValue& b) {
    if (!float_ && !b.float_) {
        // Only one factor may carry the 2^24 scale, so b enters as its plain integer: (3 << 24) *
        // 4 = 12 << 24.
        const int64_t factor = b.IsUndefined() ? int64_t{UnknownValue} : b.IntValue();
        raw_ = ClearIntFraction(WrapMul(raw_, factor));
    } else {
        *this = FromDouble(ToDouble() * b.ToDouble());
    }
}

bool AsmValue::Divide(const AsmValue& b) {
    if (b.raw_ == 0)
        return false;
    if (!float_ && !b.float_) {
        // The divisor is the low 32 bits read as signed: 2^32 + 2 divides by 2.
        const int64_t divisor = static_cast<int32_t>(b.ToFixedWord(0));
        if (divisor == 0)
            return false;
        // Clearing the low bits rounds down: 7 / 2 gives 3, and -7 / 2 gives -4.
        raw_ = ClearIntFraction(DivideWrapped(raw_, divisor));
    } else {
        const double d = b.ToDouble();
        if (d == 0.0)
            return false;
        *this = FromDouble(ToDouble() / d);
    }
    return true;
}

bool AsmValue::Modulo(const AsmValue& b) {
    if (b.raw_ == 0)
        return false;
    if (!float_ && !b.float_) {
        *this = FromInt(RemainderWrapped(IntValue(), b.IntValue()));
    } else {
        // With a fraction the remainder is taken of the real values (sign of the dividend).
        const double d = b.ToDouble();
        if (d == 0.0)
            return false;
        *this = FromDouble(std::fmod(ToDouble(), d));
    }
    return true;
}

void AsmValue::ShiftLeft(const AsmValue& b) {
    int64_t count;
    if (!ShiftCount(b, count))
        return;
    // The scale stays the same, so this doubles per step in both forms: 1.5 shifted by 1 is 3.0.
    // Bits pushed past the top are lost.
    raw_ = ShiftLeftBits(raw_, count);
}

void AsmValue::ShiftRight(const AsmValue& b) {
    int64_t count;
    if (!ShiftCount(b, count))
        return;
    raw_ = ShiftRightBits(raw_, count);
    // An integer 5 shifted by 1 is 2.5 in raw form and must drop to 2; a float 5.0 keeps its 2.5.
    if (!float_)
        raw_ = ClearIntFraction(raw_);
}

void AsmValue::And(const AsmValue& b) {
    // No clearing is needed: the low 24 bits of an integer on the left are zero, and this cannot
    // set them.
    raw_ &= b.raw_;
}
void AsmValue::Or(const AsmValue& b) {
    raw_ |= b.raw_;
}

void AsmValue::Xor(const AsmValue& b) {
    raw_ ^= b.raw_;
    // A float operand can bring low bits into an integer, which must not keep them.
    if (!float_)
        raw_ = ClearIntFraction(raw_);
}

bool AsmValue::ParseBinary(std::string_view text, int length) {
    uint64_t v;
    const bool whole = ParseDigits(text, length, 2, v);
    *this = FromInt(static_cast<int64_t>(v));
    return whole;
}

// In raw form the digits are the scaled number itself, marked as a float: "400000000000" is 2^46,
// which stands for 0.5.
bool AsmValue::ParseHex(std::string_view text, int length, bool rawForm) {
    uint64_t v;
    const bool whole = ParseDigits(text, length, 16, v);
    *this = rawForm ? FromRaw(static_cast<int64_t>(v), true) : FromInt(static_cast<int64_t>(v));
    return whole;
}

bool AsmValue::ParseDecimal(std::string_view text, int length, bool rawForm) {
    uint64_t v;
    const bool whole = ParseDigits(text, length, 10, v);
    *this = rawForm ? FromRaw(static_cast<int64_t>(v), true) : FromInt(static_cast<int64_t>(v));
    return whole;
}

bool AsmValue::ParseFloat(std::string_view text) {
    const size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a leading minus but no plus.
    if (first != last && *first == '+')
        ++first;
    double d = 0.0;
    const auto result = std::from_chars(first, last, d, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        d = 0.0;
    *this = FromDouble(d);
    // Trailing characters give false but keep the number read: "1.5x" stores 1.5. A number out of
    // range for a double leaves d at 0.0 and gives false.
    return result.ec == std::errc() && result.ptr == last;
}

} // namespace qor
