// The link-time expression language (numbers are hex, "." makes them decimal): precedence and
// associativity, the functions, the size variable, shift counts taken modulo 32, arithmetic
// edge values and the parser's errors.
#include "linker/LinkExpression.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace qor::kyvbind {
namespace {

// Parses text and evaluates it with size as the value of $Size. The expectations do not stop the
// test, so a failed parse is reported and evaluation still runs. Comparing length with the whole
// text catches a parser that stops early, for instance at a comma.
int32_t Eval(const std::string& text, int32_t size = 0x1300) {
    LinkExpression expression;
    const ExpressionParse parsed = ParseExpression(text, expression);
    EXPECT_TRUE(parsed.ok) << text << ": " << parsed.error;
    EXPECT_EQ(parsed.length, text.size()) << text;
    return EvalExpression(expression, size);
}

// Several rows part from C: | and ^ share one level and go left to right, so 1|2^3 is 3^3 = 0
// where C gives 1. A negative condition picks the second branch, as 0 does. Shift counts are hex
// too: 1<<21 shifts by 33, taken as 1, and gives 2.
TEST(LinkExpression, Precedence) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1&2+3", 1 & (2 + 3)},
        {"1|2^3", (1 | 2) ^ 3},
        {"1&2<<3", (1 & 2) << 3},
        {"1==2&3", 0},
        {"2==2&3", 1},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"A-2-3", 5},
        {"40/4/2", 8},
        {"-2*3", -6},
        {"~0", -1},
        {"-(3)", -3},
        {"1<2==1", 1},
        {"2>=2", 1},
        {"3<=2", 0},
        {"1?2:3", 2},
        {"0?2:3", 3},
        {"-1?2:3", 3},
        {"0?1:1?4:5", 4},
        {"1 << 4 >> 2", 4},
        {"F0|F", 0xFF},
        {".10+1", 11},
        {"abs(-5)", 5},
        {"LOW(12345)", 0x2345},
        {"HIGH(-1)", 0xFFFF},
        {"MIN(-1,2)", -1},
        {"MAX(1,2)", 2},
        {"$Size*2", 0x2600},
        {"$size-1", 0x12FF},
        {"7%0", 0},
        {"7/0", 0},
        {"-7>>1", -4},
        {"1<<21", 2},
        {"1<<20", 1},
        {"7 % 3", 1},
        {"1!=2", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.text), c.value) << c.text;
}

// Each result is the low 32 bits read as signed. 80000000 already reads as INT32_MIN, whose
// positive counterpart does not fit, so negating it, abs and division by -1 all give it back.
TEST(LinkExpression, WrapsInsteadOfOverflowing) {
    EXPECT_EQ(Eval("7FFFFFFF+1"), INT32_MIN);
    EXPECT_EQ(Eval("80000000/-1"), INT32_MIN);
    EXPECT_EQ(Eval("80000000%-1"), 0);
    EXPECT_EQ(Eval("abs(80000000)"), INT32_MIN);
    EXPECT_EQ(Eval("-80000000"), INT32_MIN);
    EXPECT_EQ(Eval("FFFF*FFFF"), static_cast<int32_t>(0xFFFE0001u));
}

// The comma inside MAX separates arguments; the second one ends the expression after 10
// characters, where a caller can go on with the next item.
TEST(LinkExpression, EndsAtCommaOutsideParentheses) {
    LinkExpression expression;
    const ExpressionParse parsed = ParseExpression("MAX(1,2)+1,5", expression);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.length, 10u);
    EXPECT_EQ(EvalExpression(expression, 0), 3);
}

TEST(LinkExpression, Errors) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"1+", "syntax error"},
        {"(1", "syntax error"},
        {"1)", "syntax error"},
        {"MIN(1)", "syntax error"},
        {"1?2", "syntax error"},
        {"#", "syntax error"},
        {"$Other+1", "Undefined variable"},
        {std::string(200, '(') + "1" + std::string(200, ')'), "yacc stack overflow"},
        {std::string(200, '-') + "1", "yacc stack overflow"},
    };
    for (const auto& c : cases) {
        LinkExpression expression;
        const ExpressionParse parsed = ParseExpression(c.text, expression);
        EXPECT_FALSE(parsed.ok) << c.text;
        EXPECT_EQ(parsed.error, c.error) << c.text;
    }
    LinkExpression expression;
    EXPECT_EQ(ParseExpression("$Other", expression).undefined, "OTHER");
    // Plain length exhausts the parser's stack as well: this sum has 100 additions and no nesting.
    std::string long_sum = "1";
    for (int i = 0; i < 100; ++i)
        long_sum += "+1";
    EXPECT_EQ(ParseExpression(long_sum, expression).error, "yacc stack overflow");
}

} // namespace
} // namespace qor::kyvbind
