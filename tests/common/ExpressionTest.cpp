// What the formula language accepts and computes, with tree and flat evaluation compared
// on every case.
#include "common/Expression.h"
#include "test_expression_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace qor {
namespace {

using test::FormulaContext;
using test::SameValue;

// Formulas are parsed into a FormulaContext, whose Context() then holds the names, constants and
// statement roots that evaluation uses. A parsed formula is run either in place, by EvaluateTree
// or ExEvaluateEx, or after flattening to bytes, by ExEvaluate. Both ways read and write the
// caller's array of doubles, which is indexed like the name table, so x is element 0. A refused
// Parse leaves its messages in errors, and the tests compare that list whole, so wording, number
// and order all count.
struct ValueCase {
    const char* formula;
    double x;
    double expected;
};

// The rows fix precedence and grouping: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512, and -2^2 is (-2)^2 =
// 4 because unary minus binds tighter than power. A NaN condition takes the second branch. Halves
// round away from zero, and round and trunc give -2147483648 for NaN or a value beyond 32 bits.
// log is base ten, ln is natural, and names match in either case.
const ValueCase valueCases[] = {
    {"sin(x)^2+cos(x)^2", 0.3, 1.0},
    {"2^3^2", 0, 64.0},
    {"-2^2", 0, 4.0},
    {"2^-1", 0, 0.5},
    {"1+2*3", 0, 7.0},
    {"(1+2)*3", 0, 9.0},
    {"2-3-4", 0, -5.0},
    {"8/2/2", 0, 2.0},
    {"2*-3", 0, -6.0},
    {"--2", 0, 2.0},
    {"7%4", 0, 3.0},
    {"1<2==1", 0, 1.0},
    {"2<=1", 0, 0.0},
    {"1>=1", 0, 1.0},
    {"1!=2", 0, 1.0},
    {"x!=x", NAN, 1.0},
    {"x==x", NAN, 0.0},
    {"x>0 ? 1 : x<0 ? -1 : 0", 5, 1.0},
    {"x>0 ? 1 : x<0 ? -1 : 0", -5, -1.0},
    {"x>0 ? 1 : x<0 ? -1 : 0", 0, 0.0},
    {"x ? 1 : 2", NAN, 2.0},
    {"len(3,4)", 0, 5.0},
    {"round(-2.5)", 0, -3.0},
    {"round(2.5)", 0, 3.0},
    {"round(1e10)", 0, -2147483648.0},
    {"trunc(-2.7)", 0, -2.0},
    {"trunc(x)", NAN, -2147483648.0},
    {"log(1000)", 0, 3.0},
    {"ln(e)", 0, 1.0},
    {"exp(0)+abs(-2)", 0, 3.0},
    {"sqr(3)+sqrt(16)", 0, 13.0},
    {"arctan(1)*4", 0, std::numbers::pi},
    {"arcsin(1)-arccos(0)", 0, 0.0},
    {"sinh(0)+cosh(0)+tanh(0)+tan(0)", 0, 1.0},
    {"PI", 0, std::numbers::pi},
    {"2E3+1.5e-1", 0, 2000.15},
    {"1E999", 0, HUGE_VAL},
    // Exponents at the ends of the 64-bit range: no overflow while judging the magnitude.
    {"1e9223372036854775807", 0, HUGE_VAL},
    {"0.01e-9223372036854775808", 0, 0.0},
    {"1e-9223372036854775808", 0, 0.0},
    {"1e99999999999999999999", 0, HUGE_VAL},
    {"0.5e-99999999999999999999", 0, 0.0},
    {"1/0", 0, HUGE_VAL},
    {" X *\t2\r\n", 3, 6.0},
};

TEST(ExpressionLanguage, ValuesAgreeBetweenTreeAndFlat) {
    for (const auto& c : valueCases) {
        SCOPED_TRACE(c.formula);
        FormulaContext formula;
        ASSERT_TRUE(formula.Parse(c.formula)) << (formula.errors.empty() ? "" : formula.errors[0]);
        std::vector<double> variables{c.x};
        double tree = formula.EvaluateTree(variables);
        // Infinity minus infinity is NaN, so the HUGE_VAL rows cannot be compared by distance.
        // Zeros and the -2147483648 rows must come out exact too; the others get 1e-12 for
        // rounding.
        if (std::isinf(c.expected) || c.expected == 0.0 || std::fabs(c.expected) > 1e9)
            EXPECT_EQ(tree, c.expected);
        else
            EXPECT_NEAR(tree, c.expected, 1e-12);
        // The reference from here on is the tree's own result, not the rounded value in the table.
        EXPECT_TRUE(SameValue(ExEvaluateEx(&formula.Context(), variables.data()), tree));
        auto flat = formula.Flat();
        ASSERT_FALSE(flat.empty());
        // The last argument matches the number of variables: 1 for x alone, 3 where a test below
        // passes three.
        double flatValue = ExEvaluate(flat.data(), static_cast<int>(flat.size()), variables.data(), 1);
        EXPECT_TRUE(SameValue(flatValue, tree)) << flatValue << " vs " << tree;
    }
}

TEST(ExpressionLanguage, SinSquaredPlusCosSquaredIsOneForAnyX) {
    FormulaContext formula;
    ASSERT_TRUE(formula.Parse("sin(x)^2+cos(x)^2"));
    // The tolerance of 1e-15 is only about four steps of a double just above 1, each 2.2e-16, so
    // the large arguments must keep nearly full precision as well.
    for (double x : {-100.0, -1.0, 0.0, 0.3, 2.0, 1e6}) {
        std::vector<double> variables{x};
        EXPECT_NEAR(formula.EvaluateTree(variables), 1.0, 1e-15);
    }
}

struct ErrorCase {
    const char* formula;
    std::vector<std::string> errors;
};

TEST(ExpressionLanguage, RefusedFormulas) {
    // A single statement may omit its semicolon, but in a list each one needs it: "1;2" is refused
    // here while "1;2;" parses below. Numbers need digits on both sides of the point, and an
    // assignment is a statement, not an operand. The default context has no free slot for Y, hence
    // the two messages about an undefined name.
    const ErrorCase cases[] = {
        {"1;2", {"syntax error"}},
        {"", {"syntax error"}},
        {"1 2", {"syntax error"}},
        {"(1", {"syntax error"}},
        {"1+", {"syntax error"}},
        {"+1", {"syntax error"}},
        {".5", {"syntax error"}},
        {"1.", {"syntax error"}},
        {"sin 1", {"syntax error"}},
        {"len(1)", {"syntax error"}},
        {"1 ? 2", {"syntax error"}},
        {"1=2", {"syntax error"}},
        {"x=", {"syntax error"}},
        {"(x=1)", {"syntax error"}},
        {"x @ 1", {"syntax error"}},
        {"y", {"Undefined: Y", "Undefined variable"}},
        {"x+y*2", {"Undefined: Y", "Undefined variable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        FormulaContext formula;
        EXPECT_FALSE(formula.Parse(c.formula));
        EXPECT_EQ(formula.errors, c.errors);
    }
}

TEST(ExpressionLanguage, NewNamesAreAddedAndMustBeAssigned) {
    // The second argument is the number of name slots: X takes one, leaving two for Y and TOTAL.
    FormulaContext formula({"X"}, 3);
    ASSERT_TRUE(formula.Parse("y = x*2; total=y+1; y+total;"));
    EXPECT_EQ(formula.Context().nameCount, 3);
    EXPECT_STREQ(formula.Context().names[1], "Y");
    EXPECT_STREQ(formula.Context().names[2], "TOTAL");
    // Only the added names are counted, each with its terminating zero: "Y" takes 2 bytes and
    // "TOTAL" 6.
    EXPECT_EQ(formula.Context().namesUsed, 8);
    EXPECT_EQ(formula.Context().rootCount, 3);
    // With x = 3, y becomes 6 and total 7. The last statement supplies the result, 6 + 7 = 13.
    std::vector<double> variables{3, 0, 0};
    EXPECT_EQ(ExEvaluateEx(&formula.Context(), variables.data()), 13.0);
    EXPECT_EQ(variables[1], 6.0);
    EXPECT_EQ(variables[2], 7.0);

    std::vector<unsigned char> flat(256);
    int length = ExFlattenAll(&formula.Context(), flat.data(), static_cast<int>(flat.size()));
    ASSERT_GT(length, 0);
    // Starts again from zeros, so the 6 and 7 compared below must have been stored by the flat
    // code.
    std::vector<double> again{3, 0, 0};
    EXPECT_EQ(ExEvaluate(flat.data(), length, again.data(), 3), 13.0);
    EXPECT_EQ(again, variables);

    // Y has a free slot this time, but reading a new name before any assignment to it is a syntax
    // error.
    FormulaContext unassigned({"X"}, 2);
    EXPECT_FALSE(unassigned.Parse("y+1"));
    EXPECT_EQ(unassigned.errors, std::vector<std::string>{"syntax error"});
}

TEST(ExpressionLanguage, AssignmentStatementStoresItsValue) {
    FormulaContext formula;
    ASSERT_TRUE(formula.Parse("x=1"));
    std::vector<double> variables{0};
    EXPECT_EQ(formula.EvaluateTree(variables), 1.0);
    EXPECT_EQ(variables[0], 1.0);

    auto flat = formula.Flat();
    std::vector<double> flatVariables{0};
    EXPECT_EQ(ExEvaluate(flat.data(), static_cast<int>(flat.size()), flatVariables.data(), 1), 1.0);
    EXPECT_EQ(flatVariables[0], 1.0);
}

TEST(ExpressionLanguage, StatementLists) {
    FormulaContext formula;
    ASSERT_TRUE(formula.Parse("1;2;"));
    EXPECT_EQ(formula.Context().rootCount, 2);
    std::vector<double> variables{0};
    EXPECT_EQ(formula.EvaluateTree(variables), 2.0);
    EXPECT_EQ(ExEvaluateEx(&formula.Context(), variables.data()), 2.0);

    // The third argument limits the statements recorded. With 0, one statement still parses, but
    // ExEvaluateEx gives 0.0 instead of its value, and a second statement is refused. With 1, the
    // second is refused under a different message.
    FormulaContext single({"X"}, 1, 0);
    EXPECT_TRUE(single.Parse("1;"));
    EXPECT_EQ(ExEvaluateEx(&single.Context(), variables.data()), 0.0);
    EXPECT_FALSE(single.Parse("1;2;"));
    EXPECT_EQ(single.errors, std::vector<std::string>{"Statement Concatenation not allowed"});

    FormulaContext one({"X"}, 1, 1);
    EXPECT_FALSE(one.Parse("1;2;"));
    EXPECT_EQ(one.errors, std::vector<std::string>{"Too many Statements"});
}

TEST(ExpressionLanguage, NamesWithoutComparison) {
    FormulaContext formula;
    // Without a comparison function even X, which is in the table, cannot be found. It is then
    // handled as a new name, and with no slot left the undefined messages follow.
    formula.Context().compareNames = nullptr;
    EXPECT_FALSE(formula.Parse("x"));
    EXPECT_EQ(formula.errors,
              (std::vector<std::string>{"VarCompare undefined!", "Undefined: X", "Undefined variable"}));
}

TEST(ExpressionLanguage, ConstantsAreSharedAndTheirTableBounded) {
    FormulaContext formula;
    ASSERT_TRUE(formula.Parse("2.5+2.5*x"));
    EXPECT_EQ(formula.Context().constantCount, 1);
    EXPECT_EQ(formula.Block()[1], 2);

    // The numbers 0 to 50 are 51 distinct constants. Cutting the text at its last plus sign leaves
    // 0 to 49, exactly the 50 that fit.
    std::string many = "0";
    for (int i = 1; i <= 50; ++i)
        many += "+" + std::to_string(i);
    ASSERT_TRUE(formula.Parse(many.substr(0, many.rfind('+'))));
    EXPECT_EQ(formula.Context().constantCount, 50);
    EXPECT_FALSE(formula.Parse(many));
    EXPECT_EQ(formula.errors, std::vector<std::string>{"Constants Buffer overflow"});
}

TEST(ExpressionLanguage, CodeBufferTooSmall) {
    // "1+2" takes 10 bytes of nodes and 24 of header and constants.
    for (int size = 1; size <= 34; ++size) {
        SCOPED_TRACE(size);
        FormulaContext formula({"X"}, 1, 8, size);
        EXPECT_EQ(formula.Parse("1+2"), size == 34);
        if (size < 34) {
            EXPECT_EQ(formula.errors, std::vector<std::string>{"Code Buffer overflow"});
        }
    }
    // A name the scanner adds must fit in the buffer too.
    FormulaContext names({"X"}, 2, 8, 4);
    // A slot is free, but "LONG" and its terminating zero need 5 bytes and the buffer has 4.
    EXPECT_FALSE(names.Parse("long=1"));
    EXPECT_EQ(names.errors, (std::vector<std::string>{"Undefined: LONG", "Undefined variable"}));
}

TEST(ExpressionLanguage, NestingAndTokenLimits) {
    auto nested = [](int depth) { return std::string(depth, '(') + "x" + std::string(depth, ')'); };
    // The 4000-byte buffer leaves the parser stack as the limit that the deep formulas reach.
    FormulaContext formula({"X"}, 1, 8, 4000);
    EXPECT_TRUE(formula.Parse(nested(400)));
    EXPECT_FALSE(formula.Parse(nested(600)));
    EXPECT_EQ(formula.errors, std::vector<std::string>{"yacc stack overflow"});
    EXPECT_FALSE(formula.Parse(std::string(600, '-') + "1"));
    EXPECT_EQ(formula.errors, std::vector<std::string>{"yacc stack overflow"});
    EXPECT_FALSE(formula.Parse(std::string(600, '7')));
    EXPECT_EQ(formula.errors, std::vector<std::string>{"Token too long"});
    // 511 characters is the longest token accepted here. The number itself is far beyond the range
    // of a double, but only parsing is tested.
    EXPECT_TRUE(formula.Parse(std::string(511, '7')));
}

TEST(ExpressionLanguage, LongChainsEvaluateWithoutDeepRecursion) {
    // The chain nests one level per term, so an evaluator that called itself for each level would
    // need about 20000 frames. The repeated 1 is a single shared constant, so the buffer grows
    // with the nodes only.
    constexpr int terms = 20000;
    std::string chain = "1";
    for (int i = 1; i < terms; ++i)
        chain += "+1";
    FormulaContext formula({"X"}, 1, 8, 8 * terms + 64);
    ASSERT_TRUE(formula.Parse(chain));
    std::vector<double> variables{0};
    EXPECT_EQ(formula.EvaluateTree(variables), terms);
    auto flat = formula.Flat();
    ASSERT_FALSE(flat.empty());
    EXPECT_EQ(ExEvaluate(flat.data(), static_cast<int>(flat.size()), variables.data(), 1), terms);
}

} // namespace
} // namespace qor
