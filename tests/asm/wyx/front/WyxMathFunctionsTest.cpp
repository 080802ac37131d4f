#include "asm/wyx/front/WyxMathFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qor {
namespace {

// A Kyv relocatable class: a function keeps the class of its argument.
constexpr int32_t ArgumentKyvArea = static_cast<int32_t>(0x80030000u);

WyxValue Fraction(double x, int32_t relocationClass = 1) {
    return WyxValue{AsmValue::FromDouble(x), relocationClass};
}
WyxValue Integer(int32_t n, int32_t relocationClass = 1) {
    return WyxValue{AsmValue::FromInt(n), relocationClass};
}

// The expected values are Python's math module's (an oracle the assembler does not share); a
// fraction holds 47 fraction bits, so the result must agree to well within 2^-40.
struct DoneCase {
    const char* name;
    WyxValue argument;
    double expected;
};

void PrintTo(const DoneCase& c, std::ostream* os) {
    *os << c.name << '(' << c.argument.value.ToDouble() << ')';
}

class WyxMathDone : public ::testing::TestWithParam<DoneCase> {};

TEST_P(WyxMathDone, GivesTheFractionOfTheFunction) {
    const DoneCase& c = GetParam();
    WyxValue result = Integer(99);
    ASSERT_EQ(ApplyWyxFunction(c.name, c.argument, 0, result), WyxFunctionOutcome::Done);
    EXPECT_TRUE(result.value.IsFloat());
    EXPECT_NEAR(result.value.ToDouble(), c.expected, 0x1p-40);
    EXPECT_EQ(result.relocationClass, c.argument.relocationClass);
}

INSTANTIATE_TEST_SUITE_P(Functions, WyxMathDone,
                         ::testing::Values(DoneCase{"SIN", Fraction(0.5), 0.479425538604203},
                                           DoneCase{"cos", Fraction(0.5), 0.8775825618903728},
                                           DoneCase{"Ln", Fraction(2.0), 0.6931471805599453},
                                           // An integer argument gives a fraction all the same.
                                           DoneCase{"LOG10", Integer(1000), 3.0},
                                           DoneCase{"SQRT", Fraction(2.0), 1.4142135623730951},
                                           DoneCase{"ATAN", Integer(1), 0.7853981633974483},
                                           DoneCase{"ASIN", Fraction(1.0), 1.5707963267948966},
                                           DoneCase{"SINH", Fraction(-3.0), -10.017874927409903},
                                           DoneCase{"TANH", Integer(20), 1.0},
                                           // Just below the 2^16 a fraction holds.
                                           DoneCase{"EXP", Fraction(11.0), 59874.14171519782},
                                           DoneCase{"SIN", Fraction(0.5, ArgumentKyvArea), 0.479425538604203}));

// Arguments outside a function's domain, and results a fraction cannot hold, are refused: no
// NaN, infinity or wrapped value reaches the program's words.
struct RefusedCase {
    const char* name;
    WyxValue argument;
    WyxFunctionOutcome outcome;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << '"' << c.name << "\"(" << c.argument.value.ToDouble() << ')';
}

class WyxMathRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WyxMathRefused, LeavesTheResultAlone) {
    const RefusedCase& c = GetParam();
    WyxValue result = Integer(99, 7);
    EXPECT_EQ(ApplyWyxFunction(c.name, c.argument, 0, result), c.outcome);
    EXPECT_EQ(result.value.IntValue(), 99);
    EXPECT_EQ(result.relocationClass, 7);
}

constexpr WyxFunctionOutcome OutOfRange = WyxFunctionOutcome::OutOfRange;
constexpr WyxFunctionOutcome Unknown = WyxFunctionOutcome::UnknownName;

INSTANTIATE_TEST_SUITE_P(
    Refusals, WyxMathRefused,
    ::testing::Values(RefusedCase{"SQRT", Integer(-1), OutOfRange}, RefusedCase{"LN", Integer(0), OutOfRange},
                      RefusedCase{"LOG10", Fraction(-0.5), OutOfRange}, RefusedCase{"ASIN", Integer(2), OutOfRange},
                      RefusedCase{"ACOS", Fraction(-1.5), OutOfRange},
                      // 66171.16 and 81377.40: beyond the 2^16 a fraction holds.
                      RefusedCase{"EXP", Fraction(11.1), OutOfRange}, RefusedCase{"COSH", Integer(12), OutOfRange},
                      RefusedCase{"FOO", Integer(1), Unknown}, RefusedCase{"SINX", Integer(1), Unknown},
                      RefusedCase{"SI", Integer(1), Unknown}, RefusedCase{"", Integer(1), Unknown}));

TEST(WyxMathFunctions, AbsKeepsTheFormAndTheClassOfItsArgument) {
    WyxValue result;
    ASSERT_EQ(ApplyWyxFunction("abs", Integer(-5, ArgumentKyvArea), 0, result), WyxFunctionOutcome::Done);
    EXPECT_FALSE(result.value.IsFloat());
    EXPECT_EQ(result.value.IntValue(), 5);
    EXPECT_EQ(result.relocationClass, ArgumentKyvArea);

    ASSERT_EQ(ApplyWyxFunction("ABS", Fraction(-0.25), 0, result), WyxFunctionOutcome::Done);
    EXPECT_TRUE(result.value.IsFloat());
    EXPECT_EQ(result.value.ToDouble(), 0.25);

    ASSERT_EQ(ApplyWyxFunction("ABS", Integer(7), 0, result), WyxFunctionOutcome::Done);
    EXPECT_EQ(result.value.IntValue(), 7);
}

// SAT gives the argument as the integer word of the fixed-point format (integer bits), held at
// the largest and smallest 24-bit word; an integer argument is taken as it is.
struct SatCase {
    WyxValue argument;
    int fixedFormatBits;
    int32_t word;
};

void PrintTo(const SatCase& c, std::ostream* os) {
    *os << "SAT(" << c.argument.value.ToDouble() << ") in format " << c.fixedFormatBits;
}

class WyxMathSat : public ::testing::TestWithParam<SatCase> {};

TEST_P(WyxMathSat, GivesTheSaturatedWord) {
    const SatCase& c = GetParam();
    WyxValue result;
    ASSERT_EQ(ApplyWyxFunction("Sat", c.argument, c.fixedFormatBits, result), WyxFunctionOutcome::Done);
    EXPECT_FALSE(result.value.IsFloat());
    EXPECT_EQ(result.value.IntValue(), c.word);
    EXPECT_EQ(result.relocationClass, c.argument.relocationClass);
}

INSTANTIATE_TEST_SUITE_P(Formats, WyxMathSat,
                         ::testing::Values(SatCase{Fraction(0.5), 0, 0x400000}, SatCase{Fraction(-0.5), 0, -0x400000},
                                           SatCase{Fraction(2.0), 0, 0x7FFFFF}, SatCase{Fraction(-2.0), 0, -0x800000},
                                           SatCase{Fraction(2.0), 8, 0x10000}, SatCase{Fraction(300.0), 8, 0x7FFFFF},
                                           SatCase{Fraction(-300.0), 8, -0x800000}, SatCase{Fraction(1.5), 2, 0x300000},
                                           SatCase{Integer(100), 0, 100},
                                           SatCase{Fraction(0.5, ArgumentKyvArea), 0, 0x400000}));

} // namespace
} // namespace qor
