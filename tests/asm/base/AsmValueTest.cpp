/*
 * Checks the assembler's number type, a 64-bit raw value with 24 fraction bits and a mark that
 * tells integers from fractions. The tests build values from integers, doubles, raw bits or text,
 * run the in-place operators on them and compare the raw or converted result. Much of the weight
 * lies on the edges: saturation, wrap-around, large shift counts, zero divisors and text that is
 * only partly a number. Divide, Modulo and the parsers report failure by their return value, and
 * the tests also pin the value left behind.
 */
#include "asm/base/AsmValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace qor {
namespace {

TEST(AsmValue, IntegerForm) {
    const AsmValue minusOne = AsmValue::FromInt(-1);
    // The integer sits above the 24 fraction bits, so -1 is raw -2^24, while the fixed word of an
    // integer is its plain 32-bit value.
    EXPECT_EQ(minusOne.Raw(), -(int64_t{1} << 24));
    EXPECT_EQ(minusOne.ToFixedWord(0), 0xFFFFFFFFu);
    EXPECT_FALSE(minusOne.IsFloat());
    EXPECT_EQ(AsmValue::Undefined().ToFixedWord(0), 0xEE00E0E0u);
    EXPECT_TRUE(AsmValue::Undefined().IsUndefined());
}

TEST(AsmValue, FractionToFixedWord) {
    const AsmValue half = AsmValue::FromDouble(0.5);
    EXPECT_TRUE(half.IsFloat());
    // A fraction becomes a word scaled by 2^23: 0.5 * 2^23 = 0x400000. The argument 8 takes off
    // eight more bits, which leaves 0x4000.
    EXPECT_EQ(half.ToFixedWord(0), 0x400000u);
    EXPECT_EQ(half.ToFixedWord(8), 0x4000u);
    EXPECT_DOUBLE_EQ(half.ToDouble(), 0.5);
    // Out-of-range and NaN doubles saturate instead of converting out of range.
    EXPECT_EQ(AsmValue::FromDouble(1e300).Raw(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(AsmValue::FromDouble(-1e300).Raw(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(AsmValue::FromDouble(std::numeric_limits<double>::quiet_NaN()).Raw(), 0);
    // A scale of 70 is wider than the 64-bit value, and the result has to be a defined 0.
    EXPECT_EQ(AsmValue::FromDouble(0.5).Scaled64(70), 0);
}

struct IntCase {
    const char* op;
    int64_t a, b, result;
    bool ok;
};

// The operators change their left side, so a is taken by value and the copy is returned. Only
// division and modulo can refuse; the other operators leave ok true.
AsmValue Apply(const char* op, AsmValue a, const AsmValue& b, bool& ok) {
    ok = true;
    switch (op[0]) {
    case '+':
        a.Add(b);
        break;
    case '-':
        a.Subtract(b);
        break;
    case '*':
        a.Multiply(b);
        break;
    case '/':
        ok = a.Divide(b);
        break;
    case '%':
        ok = a.Modulo(b);
        break;
    case '<':
        a.ShiftLeft(b);
        break;
    case '>':
        a.ShiftRight(b);
        break;
    case '&':
        a.And(b);
        break;
    case '|':
        a.Or(b);
        break;
    case '^':
        a.Xor(b);
        break;
    }
    return a;
}

TEST(AsmValue, IntegerArithmetic) {
    // A refused division or modulo keeps the left operand, hence 7 / 0 gives 7 with false. Modulo
    // takes the sign of the dividend: -7 % 3 is -1.
    const IntCase cases[] = {
        {"+", 2, 3, 5, true},   {"-", 2, 3, -1, true},   {"*", -4, 3, -12, true}, {"/", 7, 2, 3, true},
        {"/", 7, 0, 7, false},  {"%", 7, 3, 1, true},    {"%", -7, 3, -1, true},  {"%", 7, 0, 7, false},
        {"<", 1, 4, 16, true},  {"<", 1, 0, 1, true}, // counts of 0 or less leave the value
        {"<", 1, -3, 1, true},  {">", -16, 2, -4, true}, {"&", 12, 10, 8, true},  {"|", 12, 10, 14, true},
        {"^", 12, 10, 6, true},
    };
    for (const IntCase& c : cases) {
        // Needs no start value, since Apply sets it before it looks at the operator.
        bool ok;
        const AsmValue r = Apply(c.op, AsmValue::FromInt(c.a), AsmValue::FromInt(c.b), ok);
        EXPECT_EQ(r.IntValue(), c.result) << c.a << c.op << c.b;
        EXPECT_EQ(ok, c.ok) << c.a << c.op << c.b;
        EXPECT_FALSE(r.IsFloat());
    }
}

TEST(AsmValue, GuardedEdgesAreDefined) {
    // A divisor of 2^32 has a zero low word: refused, not a division by zero.
    AsmValue v = AsmValue::FromInt(5);
    EXPECT_FALSE(v.Divide(AsmValue::FromInt(int64_t{1} << 32)));
    EXPECT_EQ(v.IntValue(), 5);

    // INT64_MIN / -1 wraps to itself.
    AsmValue minimum = AsmValue::FromRaw(std::numeric_limits<int64_t>::min(), false);
    EXPECT_TRUE(minimum.Divide(AsmValue::FromInt(-1)));
    EXPECT_EQ(minimum.Raw(), std::numeric_limits<int64_t>::min());

    // Shifts by 64 or more shift everything out (left) or leave the sign (right).
    AsmValue left = AsmValue::FromInt(3);
    left.ShiftLeft(AsmValue::FromInt(64));
    EXPECT_EQ(left.Raw(), 0);
    AsmValue left2 = AsmValue::FromInt(3);
    left2.ShiftLeft(AsmValue::FromInt(1000));
    EXPECT_EQ(left2.Raw(), 0);
    AsmValue right = AsmValue::FromInt(-3);
    right.ShiftRight(AsmValue::FromInt(64));
    EXPECT_EQ(right.IntValue(), -1);
    AsmValue rightFloat = AsmValue::FromDouble(-0.25);
    rightFloat.ShiftRight(AsmValue::FromDouble(200.0));
    // Raw -1 means that only copies of the sign bit are left, which for a fraction is -2^-24 and
    // not 0.
    EXPECT_EQ(rightFloat.Raw(), -1);

    // Wrap-around instead of signed overflow.
    AsmValue big = AsmValue::FromRaw(std::numeric_limits<int64_t>::max(), false);
    // Raw 1 << 24 is the integer 1, so this adds one to the largest raw value and has to come out
    // negative.
    big.Add(AsmValue::FromRaw(1 << 24, false));
    EXPECT_LT(big.Raw(), 0);
    AsmValue product = AsmValue::FromInt(int64_t{1} << 38);
    product.Multiply(AsmValue::FromInt(int64_t{1} << 38));
    // The true product 2^76 does not fit; the check asks only that the fraction bits stay zero, so
    // the result is still a whole number.
    EXPECT_EQ(product.Raw() & 0xFFFFFF, 0);

    // An undefined shift count leaves the value.
    AsmValue unchanged = AsmValue::FromInt(9);
    unchanged.ShiftLeft(AsmValue::Undefined());
    EXPECT_EQ(unchanged.IntValue(), 9);
}

TEST(AsmValue, FractionArithmetic) {
    AsmValue v = AsmValue::FromDouble(0.25);
    // An integer operand does not turn a fraction back into an integer. The chain runs 0.25 + 1 =
    // 1.25, * 0.5 = 0.625, / 5 = 0.125, and the refused division by 0.0 in between leaves 0.625 in
    // place.
    v.Add(AsmValue::FromInt(1));
    EXPECT_TRUE(v.IsFloat());
    EXPECT_DOUBLE_EQ(v.ToDouble(), 1.25);
    v.Multiply(AsmValue::FromDouble(0.5));
    EXPECT_DOUBLE_EQ(v.ToDouble(), 0.625);
    EXPECT_FALSE(v.Divide(AsmValue::FromDouble(0.0)));
    EXPECT_TRUE(v.Divide(AsmValue::FromInt(5)));
    EXPECT_DOUBLE_EQ(v.ToDouble(), 0.125);
    AsmValue m = AsmValue::FromDouble(-1.75);
    EXPECT_TRUE(m.Modulo(AsmValue::FromDouble(0.5)));
    // The quotient -3.5 is cut to -3, and -1.75 + 3 * 0.5 leaves -0.25.
    EXPECT_DOUBLE_EQ(m.ToDouble(), -0.25);
}

TEST(AsmValue, Parsers) {
    AsmValue v;
    EXPECT_TRUE(v.ParseBinary("1011"));
    EXPECT_EQ(v.IntValue(), 11);
    EXPECT_FALSE(v.ParseBinary("102"));
    // Parsing stops at the bad digit and keeps what came before it: "10" is 2. Callers have to
    // test the return value, not the number.
    EXPECT_EQ(v.IntValue(), 2);
    EXPECT_TRUE(v.ParseHex("fF", 2));
    EXPECT_EQ(v.IntValue(), 255);
    // With the last argument true the digits are the raw bits of a fraction, so ff is raw 255 and
    // not the integer 255; the length -1 takes the whole text.
    EXPECT_TRUE(v.ParseHex("ff", -1, true));
    EXPECT_TRUE(v.IsFloat());
    EXPECT_EQ(v.Raw(), 255);
    // The length 3 ends the number before the x, so the text counts as fully valid.
    EXPECT_TRUE(v.ParseDecimal("123x", 3));
    EXPECT_EQ(v.IntValue(), 123);
    EXPECT_FALSE(v.ParseDecimal("12", 5)); // a length beyond the text is not read past it
    EXPECT_TRUE(v.ParseFloat("1.5e1"));
    EXPECT_DOUBLE_EQ(v.ToDouble(), 15.0);
    EXPECT_FALSE(v.ParseFloat("2.5x"));
    EXPECT_DOUBLE_EQ(v.ToDouble(), 2.5);
}

} // namespace
} // namespace qor
