/*
 * Evaluates Wyx expressions through a test link and checks the result word, integer or fraction
 * form, relocation class and relocation symbol, or the reason for a failure. The new-syntax tables
 * share one parameterised test, which defines the same symbols on a fresh link for each case. A
 * new-syntax failure leaves its reason in the pending message of the state; the old-syntax test
 * reads its reasons from the link's error list. Class 0 marks a value relative to the Wyx program,
 * 1 an absolute number, and the two area constants a value relative to a Kyv segment.
 */
#include "asm/wyx/front/WyxExpressionEvaluator.h"

#include "test_wyx_link.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qor {
namespace {

// The top bit is set, so the constant is written unsigned and cast. As a relocation class it is a
// negative number.
constexpr int32_t KyvArea = static_cast<int32_t>(0x80030000u);
// A second segment is needed to show that symbols combine only within one segment.
constexpr int32_t OtherKyvArea = static_cast<int32_t>(0x80040000u);

// The colon is part of the name under which a Kyv symbol is found. :K and :K2 share a segment and
// :J lies in another.
void DefineSymbols(WyxTestLink& link) {
    link.symbols["L"] = WyxValue{AsmValue::FromInt(0x10), 0};
    link.symbols["L1"] = WyxValue{AsmValue::FromInt(5), 0};
    link.symbols["L2"] = WyxValue{AsmValue::FromInt(9), 0};
    link.symbols[":K"] = WyxValue{AsmValue::FromInt(0x100), KyvArea};
    link.symbols[":K2"] = WyxValue{AsmValue::FromInt(0x140), KyvArea};
    link.symbols[":J"] = WyxValue{AsmValue::FromInt(0x20), OtherKyvArea};
}

// One row of the tables. After a failure only the message is compared, so the result fields of
// such a row have no effect.
struct EvalCase {
    const char* text;
    bool ok;
    int32_t word; // ToFixedWord(0): the integer, or the fraction's 1.23 word
    bool isFloat;
    int32_t relocationClass;
    const char* relocationName;
    const char* message; // pending message after a failure
};

// GoogleTest finds this function by its argument type and prints the expression text for a failing
// case instead of the bytes of the struct.
void PrintTo(const EvalCase& c, std::ostream* os) {
    *os << '"' << Printable(c.text) << '"';
}

// The default class 1 fits expressions made of plain numbers. Relocatable cases pass their class
// and symbol name.
EvalCase Int(const char* text, int32_t n, int32_t cls = 1, const char* name = "") {
    return {text, true, n, false, cls, name, ""};
}
// Scales by 2 to the power 23 and rounds: 0.5 becomes 4194304, or 0x400000, and 3.0 becomes
// 25165824, which still fits 32 bits.
EvalCase Frac(const char* text, double x) {
    return {text, true, static_cast<int32_t>(std::lround(x * 0x1p23)), true, 1, "", ""};
}
EvalCase Fails(const char* text, const char* message) {
    return {text, false, 0, false, 0, "", message};
}

class WyxEvaluate : public ::testing::TestWithParam<EvalCase> {};

TEST_P(WyxEvaluate, Expression) {
    const EvalCase& c = GetParam();
    WyxTestLink link;
    link.state.passIndex = 1;
    DefineSymbols(link);
    WyxValue v;
    const bool ok = link.EvaluateExpression(WyxSourceLocation{}, c.text, v);
    // The text of an unexpected failure is printed here, as the checks below are not reached then.
    ASSERT_EQ(ok, c.ok) << link.state.pendingMessage;
    if (!ok) {
        EXPECT_EQ(link.state.pendingMessage, c.message);
        return;
    }
    EXPECT_EQ(static_cast<int32_t>(v.value.ToFixedWord(0)), c.word);
    EXPECT_EQ(v.value.IsFloat(), c.isFloat);
    EXPECT_EQ(v.relocationClass, c.relocationClass);
    // The symbol name is left in the link's state and not in the value, so it has to be read
    // before another evaluation.
    EXPECT_EQ(link.state.pendingRelocationName, c.relocationName);
}

// Some rows fix choices that are easy to break: 10-4-3 is taken from the left, -7%2 keeps the sign
// of the dividend, and -16>>2 keeps the sign in the shift. ~0.5 inverts the fraction word:
// 0x400000 becomes -0x400001 and stays a fraction.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, WyxEvaluate,
    ::testing::Values(Int("1+2*3", 7), Int("10-4-3", 3), Int("2*(3+4)", 14), Int("+5", 5), Int("-5+2", -3),
                      Int("2*-3", -6), Frac("1.5*2", 3.0), Int("7%2", 1), Int("-7%2", -1),
                      Fails("7%0", "Division by zero"), Fails("7/0", "Division by zero"), Int("1&&0", 0),
                      Int("2||0", 1), Int("3==3", 1), Int("3!=3", 0), Int("1<2", 1), Int("2<=1", 0), Int("!0", 1),
                      Int("!5", 0), Int("~0", -1), EvalCase{"~0.5", true, -0x400001, true, 1, "", ""}, Int("1<<4", 16),
                      Int("-16>>2", -4), Int("0FFH|100H", 0x1FF), Int("'4142'", 0x4142), Fails("", "Empty expression"),
                      Fails("()", "Empty expression"), Fails("(1", "Missing right parenthesis"), Fails("2!1", ""),
                      Fails("549755813888", "549755813888: Number out of range"),
                      Fails("A%%B", "A\xCC"
                                    "B: Undefined symbol"),
                      Fails("NOPE", "NOPE: Undefined symbol")));

// A mixed comparison goes by value and not by word: 0.5 has the word 4194304 and is still not
// equal to the integer 4194304.
INSTANTIATE_TEST_SUITE_P(MixedForms, WyxEvaluate,
                         ::testing::Values(Int("1>0.5", 1), Int("0.5<1", 1), Int("1==1.0", 1), Int("0.5==4194304", 0),
                                           Int("-1<0.5", 1)));

// SAT turns a fraction into its integer word and limits it to -0x800000 to 0x7FFFFF, so 2.0 and
// 10000000 both give 0x7FFFFF. ABS keeps the form of its argument, while SQRT(4) gives a fraction.
// In 2*SIN(1) the whole text before the parenthesis is taken as the function name, so that row
// fails.
INSTANTIATE_TEST_SUITE_P(
    Functions, WyxEvaluate,
    ::testing::Values(Frac("SIN(0)", 0.0), Frac("sin(0)", 0.0), Frac("SQRT(4)", 2.0), Int("ABS(-3)", 3),
                      Frac("ABS(-0.5)", 0.5), Frac("SQRT(2)*2", std::sqrt(2.0) * 2), Frac("SIN(COS(0))", std::sin(1.0)),
                      Frac("SIN(1)*(2+3)", std::sin(1.0) * 5), Int("SAT(0.5)", 0x400000), Int("SAT(2.0)", 0x7FFFFF),
                      Int("SAT(10000000)", 0x7FFFFF), Int("SAT(-10000000)", -0x800000), Int("SAT(100)", 100),
                      Fails("FOO(1)", "FOO: Undefined Function"), Fails("SIN(X)", "X: Undefined symbol"),
                      Fails("2*SIN(1)", "2*SIN: Undefined Function"), Fails("SIN(1", "Missing right parenthesis"),
                      Fails("SQRT(-1)", "SQRT: Argument out of range"), Fails("LN(0)", "LN: Argument out of range"),
                      Fails("EXP(20)", "EXP: Argument out of range"), Fails("ASIN(2)", "ASIN: Argument out of range")));

// Adding a number keeps the class and the symbol, on either side. Subtracting two symbols of one
// segment gives an absolute number: 0x100 - 0x140 is -0x40. Other operations on a Kyv symbol, or a
// mix of segments, have no relocatable result and are refused, each with its own message.
INSTANTIATE_TEST_SUITE_P(Relocation, WyxEvaluate,
                         ::testing::Values(Int("L+1", 0x11, 0), Int("L2-L1", 4, 1), Int("5-L1", 0, 1),
                                           Int(":K+1", 0x101, KyvArea, ":K"), Int("1+:K", 0x101, KyvArea, ":K"),
                                           Int(":K-1", 0xFF, KyvArea, ":K"), Int(":K-:K2", -0x40, 1),
                                           Int("(:K)+1", 0x101, KyvArea, ":K"), Int("ABS(:K)+1", 0x101, KyvArea, ":K"),
                                           Int(":K==:K", 1), Int(":K<:K2", 1),
                                           Fails(":K+:K2", "Not a relocatable or absolute expression"),
                                           Fails("1-:K", "Not a relocatable or absolute expression"),
                                           Fails(":K-:J", "Not a relocatable or absolute expression"),
                                           Fails(":K*2", "Multiply or divide on relocatable Kyv symbols"),
                                           Fails(":K<<1", "Cannot shift relocatable Kyv symbols"),
                                           Fails(":K==1", "Cannot compare symbols in different Kyv segments"),
                                           Fails(":K&1", "Logical operations not allowed on relocatable symbols"),
                                           Fails(":K&&1", "Boolean operations not allowed on relocatable symbols"),
                                           Fails("-:K", "Cannot apply operator on relocatable symbol")));

// With 8 format bits the word for 0.5 is 0x4000 instead of 0x400000, eight bits shorter.
TEST(WyxEvaluator, SatFollowsTheFixedPointFormat) {
    WyxTestLink link;
    link.state.fixedFormatBits = 8;
    WyxValue v;
    ASSERT_TRUE(link.EvaluateExpression(WyxSourceLocation{}, "SAT(0.5)", v));
    EXPECT_EQ(v.value.ToFixedWord(0), 0x4000u);
}

TEST(WyxEvaluator, DeepNestingIsRefused) {
    WyxTestLink link;
    link.state.passIndex = 1;
    std::string text(5000, '(');
    text += "1";
    text += std::string(5000, ')');
    WyxValue v;
    EXPECT_FALSE(link.EvaluateExpression(WyxSourceLocation{}, text, v));
    EXPECT_EQ(link.state.pendingMessage, "Expression too complex");
    // A flat sum is refused as well, so the limit covers long chains and not only parentheses.
    std::string sum = "1";
    for (int i = 0; i < 3000; ++i)
        sum += "+1";
    EXPECT_FALSE(link.EvaluateExpression(WyxSourceLocation{}, sum, v));
}

// Only the word is compared here. The relocation classes of the old syntax are checked after the
// table.
struct OldCase {
    const char* text;
    bool ok;
    int32_t word;
};

TEST(WyxEvaluator, OldSyntax) {
    // The old operators differ from the new ones: > and < shift, so 8>1 is 4 and 1<3 is 8, and #
    // compares for unequal. A leading minus covers the whole rest, which makes -2+3 equal to -5. A
    // fraction in parentheses goes on as its integer word, so (0.5)+1 is 4194304 + 1.
    const OldCase cases[] = {
        {"2+3*4", true, 14},
        {"10-2+3", true, 11},
        {"-2+3", true, -5},
        {"8>1", true, 4},
        {"1<3", true, 8},
        {"(0.5)+1", true, 4194305},
        {"1#2", true, 1},
        {"2=2", true, 1},
        {"'41'", true, 0x41},
        {"", false, 0},
        {"NOPE", false, 0},
        {"2+(3", false, 0},
        // Negative groups keep their sign through the decimal text.
        {"(0-1)*3", true, -3},
        {"2-(1-3)", true, 4},
        {"(1-2)", true, -1},
    };
    for (const OldCase& c : cases) {
        // A new link for each row keeps the messages of one case out of the next.
        WyxTestLink link;
        link.state.oldSyntax = true;
        WyxValue v;
        ASSERT_EQ(link.EvaluateExpression(WyxSourceLocation{}, c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(static_cast<int32_t>(v.value.ToFixedWord(0)), c.word) << c.text;
        }
    }

    WyxTestLink link;
    link.state.oldSyntax = true;
    DefineSymbols(link);
    WyxValue v;
    EXPECT_FALSE(link.EvaluateExpression(WyxSourceLocation{}, "4/0", v));
    // The whole list is compared, so the division has to report exactly once. The next check looks
    // only at the last entry because the list keeps growing.
    EXPECT_EQ(link.errors, std::vector<std::string>{"Division by zero"});
    EXPECT_FALSE(link.EvaluateExpression(WyxSourceLocation{}, "(1", v));
    EXPECT_EQ(link.errors.back(), "Missing right parenthesis");

    ASSERT_TRUE(link.EvaluateExpression(WyxSourceLocation{}, ":K+1", v));
    EXPECT_EQ(v.relocationClass, KyvArea);
    EXPECT_EQ(link.state.pendingRelocationName, ":K");
    ASSERT_TRUE(link.EvaluateExpression(WyxSourceLocation{}, ":K-:K2", v));
    // The difference within one segment is absolute, as under the new syntax.
    EXPECT_EQ(v.relocationClass, 1);
    EXPECT_FALSE(link.EvaluateExpression(WyxSourceLocation{}, ":K-:J", v));
    EXPECT_FALSE(link.EvaluateExpression(WyxSourceLocation{}, "1-:K", v));
    EXPECT_FALSE(link.EvaluateExpression(WyxSourceLocation{}, "-:K", v));
    ASSERT_TRUE(link.EvaluateExpression(WyxSourceLocation{}, "(:K)+1", v)); // a group keeps only its word
    // Under the new syntax the same text keeps the class of :K. Here the parentheses drop it and
    // the result counts as an absolute number.
    EXPECT_EQ(v.relocationClass, 1);
}

} // namespace
} // namespace qor
